// The equation panes' start-up: the shell calls eqInstallDialog once, after
// the equation service exists, so that editing an equation opens the
// equation dialog.
#pragma once

// Gives the equation service the dialog runner: a modal qEqDialog on the
// writer, answering 1 when it ended with OK.
void eqInstallDialog();
