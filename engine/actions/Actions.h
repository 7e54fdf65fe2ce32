#pragma once
// Every engine action in one include.
#include "actions/Action.h"
#include "actions/ActionColor.h"
#include "actions/ActionCompose.h"
#include "actions/ActionEase.h"
#include "actions/ActionManager.h"
#include "actions/ActionMove.h"
#include "actions/ActionTransform.h"
#include "actions/Animate.h"
#include "actions/EaseCurves.h"
#include "actions/InstantActions.h"
