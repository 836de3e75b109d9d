// Everything a plug-in needs from the support layer.
#pragma once

#include "ofx/clip.h"
#include "ofx/effect.h"
#include "ofx/enums.h"
#include "ofx/exception.h"
#include "ofx/factory.h"
#include "ofx/memory.h"
#include "ofx/message.h"
#include "ofx/openfx.h"
#include "ofx/param.h"
#include "ofx/processor.h"
#include "ofx/property.h"
