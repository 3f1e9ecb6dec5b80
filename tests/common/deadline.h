// How long a test waits for a state before it gives up: far longer than
// any wait takes on a loaded machine, so that only a state that never comes
// fails the test.
#pragma once

constexpr int kTavDeadlineMs = 60000;
