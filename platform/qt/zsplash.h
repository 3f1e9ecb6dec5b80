// zSplashWindow: a captionless window centred on the screen showing one
// bitmap resource while the application starts (300 x 200 pixels of the
// window colour when the bitmap is missing). zWaitFor lets the message loop
// run for a while without spinning: the start-up waits with it until the
// splash has been shown long enough.
#pragma once

#include <memory>

class zSplashWindow {
public:
    explicit zSplashWindow(int bitmapNumber);
    ~zSplashWindow();
    zSplashWindow(const zSplashWindow&) = delete;
    zSplashWindow& operator=(const zSplashWindow&) = delete;

    void show();
    bool isShown() const;
    int left() const;
    int top() const;
    int width() const;
    int height() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs the message loop for ms milliseconds (at once for 0 or less),
// sleeping between events.
void zWaitFor(int ms);
