// The registrations of the table, variable and picture objects: their kind
// letters in the object table's registry (readers make them for a document
// and let them read themselves; Insert makes them with their defaults) and
// the table's program constructor, through which a running program's
// TABLE puts a frozen table of its variables into its output document.
#pragma once

void registerObjectKinds();
