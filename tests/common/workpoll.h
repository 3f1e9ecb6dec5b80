// A poll for long work (values/qworkpoll.h) that gives one answer every
// time it is asked and counts the asks: a stop for the tests of how work
// ends on one, no stop for those that check a poll changes nothing.
#pragma once

#include "values/qworkpoll.h"

class TavAnsweringPoll : public qWorkPoll {
public:
    explicit TavAnsweringPoll(bool stop) : stop_(stop) {}
    bool stopRequested() override {
        ++asked;
        return stop_;
    }
    int asked = 0;

private:
    bool stop_;
};
