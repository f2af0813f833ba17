#pragma once
// Where delayed calls read game time and the frame count. The time manager
// installs itself here; until one does, time is 0 and the frame count 0.

class GameTimeSource
{
public:
  virtual ~GameTimeSource() {}
  // Seconds of game time.
  virtual double GetCurTime() const = 0;
  // Incremented once per frame.
  virtual int GetFrameCount() const = 0;
};

// Null restores the default source. The caller keeps the source alive while installed.
void SetGameTimeSource(const GameTimeSource* source);
const GameTimeSource* GetGameTimeSource();

double GetGameTime();
int GetGameFrameCount();
