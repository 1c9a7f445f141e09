// ContentViews: the view kinds that show one document: Browser, Text and Binary.
#pragma once

// Registers the three kinds with the frame; called once before the first window opens.
void RegisterContentViews();
