function onImportHeader(name) { setSpindleOn(12000); setFloodOn(); addGCodeLine("(" + name + ")"); }
function onImportMoveTraverse(x, y) { Position.Z = 5; moveTraverse(); return true; }
function onImportMoveFeed(x, y) { addGCodeLine("(" + Settings.Scale + " " + State.Flood + ")"); return false; }
function onImportLayerChange() { setMistFloodOff(); }
