/*
 * Defines the single global GraphicsCaps object, which has static storage duration.
 */
#include "Runtime/Shaders/GraphicsCaps.h"

GraphicsCaps gGraphicsCaps;
