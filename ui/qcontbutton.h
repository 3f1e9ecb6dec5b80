// Repeat buttons: a bitmap button that acts once when pressed and then, after
// a first delay, at a fixed interval for as long as it is held with the
// pointer over it (moving off pauses the repeats, moving back resumes
// them). The timers are the toolkit's timer service (one 100 ms check).
// qUpButton and qDownButton step a combo box to its next or previous entry.
#pragma once

#include <cstdint>

#include "ui/qbitmapbutton.h"

class zComboBox;
class zFormDialog;

class qContButton : public qBitmapButton {
public:
    // bitmapId < 0: the picture of the command id.
    qContButton(zWindow* parent, int id, int width, int height, uint32_t style, int bitmapId, int firstDelay,
                int repeatInterval);
    // The same in the place of a push button of a dialog's table (same
    // id and size); bitmapId < 0: the picture of the control id.
    qContButton(zFormDialog* dialog, int controlId, int bitmapId, int firstDelay, int repeatInterval);
    ~qContButton() override;

    // The action; the result is not used.
    virtual int fire() { return 0; }

    int onMouseMove(int x, int y) override;
    int onButtonDown(int x, int y) override;
    int onButtonUp(int x, int y) override;

    bool timerRunning() const { return timer_ != 0; }
    int32_t firstDelay() const { return firstDelay_; }
    int32_t repeatInterval() const { return repeatInterval_; }

private:
    void stopTimer();
    void repeat();

    int timer_ = 0;  // the toolkit timer's id; 0: none
    int32_t firstDelay_, repeatInterval_;
    int32_t lastX_ = 0, lastY_ = 0;
};

class qUpButton : public qContButton {
public:
    // 11 by 11 pixels, command and picture 9823, created disabled.
    qUpButton(zWindow* parent, zComboBox* box);
    int fire() override;

private:
    zComboBox* box_;
};

class qDownButton : public qContButton {
public:
    qDownButton(zWindow* parent, zComboBox* box);
    int fire() override;

private:
    zComboBox* box_;
};
