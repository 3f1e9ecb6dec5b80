// The registrations of the table, variable and picture objects' kinds,
// made once at start-up.
#pragma once

void registerObjectKinds();
