/*
 * Defines the single shared state; the header's field initialisers give its starting values.
 */
#include "core/program_state.h"

ProgramState state;
