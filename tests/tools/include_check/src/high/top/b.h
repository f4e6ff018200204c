#include "high/base/a.h"
#include "low/detail/internal.h"
#include <vector>
