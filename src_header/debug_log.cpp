#include "vxfiletool.h"
