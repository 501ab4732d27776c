/*
 * Defines the namespace-scope viewer state, built from its members' default values.
 */
#include "viewer/viewer_state.h"

ViewerState viewer;
