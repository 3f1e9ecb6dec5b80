// Polls for long work (values/qworkpoll.h) that count the asks: one that
// gives one answer every time it is asked (a stop for the tests of how work
// ends on one, no stop for those that check a poll changes nothing), and one
// that stops at a set question.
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

// Answers "stop" at its k-th question (from 1; never when k is 0).
class TavStopAtQuestion : public qWorkPoll {
public:
    explicit TavStopAtQuestion(int k) : k_(k) {}
    bool stopRequested() override { return ++asked == k_; }
    int asked = 0;

private:
    int k_;
};
