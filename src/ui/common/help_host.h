#pragma once
// What a dialog needs of the window that owns it to open the program's help:
// a dialog finds it on its parent and so does not depend on the main window.

namespace quorvel {

class HelpHost {
public:
    virtual void showHelp() = 0;

protected:
    ~HelpHost() = default;
};

} // namespace quorvel
