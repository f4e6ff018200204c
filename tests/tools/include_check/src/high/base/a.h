#include "high/top/b.h"
#include "high/top/allowed.h"
#include "low/api.h"
