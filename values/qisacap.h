// The widest vector lanes the element functions and the matrix product may
// run on. The machine's own widest set is the default; the environment
// variable TAV_ISA, read once when first asked, caps it: "scalar" (one
// double, or the two of the baseline vectors every x86-64 machine has),
// "avx2" (four) or "avx512" (eight). So that the test suite can run every
// lane set the machine has, one after another, on the same machine. Any
// other value, or none, leaves the machine's widest.
#pragma once

// 1, 4 or 8: the cap TAV_ISA sets (8 when it sets none).
int qIsaCapLanes();

// The name TAV_ISA gave ("scalar", "avx2", "avx512"), or null when it gave
// none of them.
const char* qIsaCapName();

// The widest lane set the machine runs: 8 (AVX-512 with the fused
// multiply-add), 4 (AVX2 with it) or 1.
int qIsaMachineLanes();
