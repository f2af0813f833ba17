#pragma once
// What the object model asks of the persistent manager. The persistent manager
// installs itself here; without one, nothing can be loaded and every stored
// reference reads as no object.

class Object;
struct SerializedPPtr;

// How an object leaves its file (DetachObjectFromFile).
enum DetachMode
{
  kDetachForgetID = 0,         // the remapper forgets the ID; the file is untouched
  kDetachMarkDestroyed = 1,    // also marked destroyed in its open file, never read again
  kDetachMarkDestroyedToo = 2, // as kDetachMarkDestroyed
};

class PersistentManagerHooks
{
public:
  virtual ~PersistentManagerHooks() {}

  // Loads the stored object of a positive ID on the main thread (or returns it
  // when already loaded); null when it cannot be loaded.
  virtual Object* LoadObject(int instanceID) = 0;
  // The same from a thread other than the main thread.
  virtual Object* LoadObjectInBackground(int instanceID) = 0;
  // Whether the object of that ID can be loaded from its file.
  virtual bool IsObjectAvailable(int instanceID) = 0;
  // Marks the object destroyed in its file and forgets the ID (mode 1 from a
  // deletion by pointer, 0 from a deletion by ID).
  // mode: a DetachMode.
  virtual void DetachObjectFromFile(int instanceID, int mode) = 0;
  virtual void InstanceIDToSerializedPPtr(int instanceID, SerializedPPtr& out) = 0;
  virtual void SerializedPPtrToInstanceID(const SerializedPPtr& in, int& instanceID) = 0;
};

// Null uninstalls.
void SetPersistentManagerHooks(PersistentManagerHooks* hooks);
PersistentManagerHooks* GetPersistentManagerHooks();

// The stored-form conversions as every archive kind uses them.
void InstanceIDToSerializedPPtr(int instanceID, SerializedPPtr& out);
void SerializedPPtrToInstanceID(const SerializedPPtr& in, int& instanceID);
