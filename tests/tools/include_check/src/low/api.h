#include "low/detail/internal.h"
#include "high/top/b.h"
