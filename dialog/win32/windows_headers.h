// <windows.h> as every adapter includes it: without the OLE headers, whose VarFormat function
// would hide the core's VarFormat record, and without the min/max macros.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
