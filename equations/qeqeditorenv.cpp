// The one environment of the equation writers (see qeqeditorenv.h).
#include "equations/qeqeditorenv.h"

qEqEditorEnv& eqEditorEnv() {
    static qEqEditorEnv env;
    return env;
}
