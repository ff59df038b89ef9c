#pragma once
// The private data folder and safe whole-file text IO.

#include "platform/storage/data_folder.h"
#include "platform/storage/files.h"
#include "platform/storage/keep_aside.h"
#include "platform/storage/result.h"
