#pragma once

// The platform's own file system behind the engine's interface: fs::SystemFileSystem().
#ifdef _WIN32
#include "platform/fs/WindowsFileSystem.h"
#else
#include "platform/fs/PosixFileSystem.h"
#endif
