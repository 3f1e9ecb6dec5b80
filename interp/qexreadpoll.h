// The executor's answer to a long read (values/qreadpoll.h): while one
// instruction reads a data file without end, the window's messages are
// pumped as the slices let them be, and a stop request ends the read (the
// READ statement then reports error 31 "User Break").
#pragma once

#include "values/qreadpoll.h"

#include <cstdint>

class qExecutor;

class qExReadPoll : public qReadPoll {
public:
    explicit qExReadPoll(qExecutor& ex) : ex_(ex) {}
    bool stopRequested() override;

private:
    qExecutor& ex_;
    int64_t nextPump_ = 0;
};
