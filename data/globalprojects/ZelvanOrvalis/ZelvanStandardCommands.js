// The File commands are offered here before Orvalis runs its own. A procedure that returns a value
// (anything but undefined) has handled the command and Orvalis does nothing more; returning nothing lets
// the built-in command run. Every procedure below leaves the built-in commands in charge.

function FileNew() {}
function FileOpen() {}
function FileClose() {}
function FileUndo() {}
function FileOverlay() {}
function FileSave() {}
function FilePrintTabs() {}
function FileSaveAs() {}
function FileExit() {}

// Menu tools added by scripts come here first with the tool's name; returning true keeps the command
// from the active document's own script.
function StandardMenuHandler(toolName) {
    return false;
}
