/* A native plug-in for the plug-in event tests: counts what the player tells it.
   Built without exports it stands for a library that takes no part in rendering. */

int tracePluginDeviceEvents = 0;
int tracePluginLastDeviceEvent = -1;
int tracePluginLastDeviceType = -1;
void* tracePluginLastDevice = 0;
int tracePluginRenderEvents = 0;
int tracePluginLastRenderEvent = -1;

#ifndef TRACE_PLUGIN_BARE
void ZentuSetGraphicsDevice(void* device, int deviceType, int eventType)
{
  ++tracePluginDeviceEvents;
  tracePluginLastDevice = device;
  tracePluginLastDeviceType = deviceType;
  tracePluginLastDeviceEvent = eventType;
}

void ZentuRenderEvent(int eventID)
{
  ++tracePluginRenderEvents;
  tracePluginLastRenderEvent = eventID;
}
#endif
