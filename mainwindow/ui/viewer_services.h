#pragma once
// What the viewer windows ask of the main window: its folder chooser and a
// message list that follows a mail deleted from a viewer.

namespace zora {

class TForm1;

// The main window serves the viewers from its creation to its end.
void ServeViewers(TForm1& form);
void StopServingViewers(const TForm1& form);

} // namespace zora
