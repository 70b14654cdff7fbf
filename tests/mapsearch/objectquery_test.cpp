#include "searchfixture.h"
