#pragma once
// Moved to the generic layer; this path stays for code not yet updated.
#include "base/Joined.h"
