// The player executable's entry point.
#include "Player/PlayerStartup.h"

int main(int argumentCount, char** arguments)
{
  return PlayerMain(argumentCount, arguments);
}
