#pragma once
// How the JSON coding reads the Describe convention of platform/core/describe.h: each Field is
// one key, named as declared and written in declaration order; a nested Described type is an
// object; Op entries are not data and are skipped. Reading visits the same list, so a key the
// list does not name is an "unknown field" (an error only where ReadOptions asks for it).

#include "platform/core/describe.h"
