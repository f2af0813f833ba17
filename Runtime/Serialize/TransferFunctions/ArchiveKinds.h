#pragma once
// The archive kinds a transfer routine runs against, declared only: headers that
// name them in signatures (Object's transfer operations) stay light.

class TypeTreeGenerator;
class DirectBinaryRead;
class DirectBinaryReadSwapped;
class DirectBinaryWrite;
class SafeBinaryRead;
class PPtrVisitor;
