#pragma once
// Tells the asset bundle reader the serialization hash of each script the
// player knows; installed while a MonoManager exists.

void InstallAssetBundleScriptLookup();
void UninstallAssetBundleScriptLookup();
