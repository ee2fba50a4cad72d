#pragma once
// A command's result is the registry library's JSON tree: one value model and
// one canonical writer (RegistryJSON::encode) for results and documents alike.

#include "registry/JSONValue.h"
