#pragma once
#include "../../TorvekVst2HostInterface.h"
