#pragma once
// The player's start-up, frame loop and shutdown, in the order the shell runs them.

int PlayerMain(int argumentCount, char** arguments);
