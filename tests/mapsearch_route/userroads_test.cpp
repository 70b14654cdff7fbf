#include "routefixture.h"
