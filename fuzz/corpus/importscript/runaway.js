function onImportMoveDown() { while (true) {} }
