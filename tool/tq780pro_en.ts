<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name></name>
    <message id="tq780_20">
        <source>Arial</source>
        <extracomment>name of the window font</extracomment>
        <translation>Arial</translation>
    </message>
    <message id="tq780_21">
        <source>10</source>
        <extracomment>size of the window font in points</extracomment>
        <translation>10</translation>
    </message>
    <message id="tq780_100">
        <source>TQ780 Program Kit</source>
        <extracomment>window caption; title of every message box</extracomment>
        <translation>TQ780 Program Kit</translation>
    </message>
    <message id="tq780_101">
        <source>Load</source>
        <extracomment>caption of cmdKB(0)</extracomment>
        <translation>Load</translation>
    </message>
    <message id="tq780_102">
        <source>Save</source>
        <extracomment>caption of cmdKB(1)</extracomment>
        <translation>Save</translation>
    </message>
    <message id="tq780_103">
        <source>Clear</source>
        <extracomment>caption of cmdKB(2)</extracomment>
        <translation>Clear</translation>
    </message>
    <message id="tq780_104">
        <source>Program</source>
        <extracomment>caption of chkEdit and cmdKB(3)</extracomment>
        <translation>Program</translation>
    </message>
    <message id="tq780_105">
        <source>Download</source>
        <extracomment>caption of chkProg and cmdKB(4)</extracomment>
        <translation>Download</translation>
    </message>
    <message id="tq780_106">
        <source>Read Key Code Table From File</source>
        <extracomment>tooltip of cmdKB(0)</extracomment>
        <translation>Read Key Code Table From File</translation>
    </message>
    <message id="tq780_107">
        <source>Save Key Code Table To File</source>
        <extracomment>tooltip of cmdKB(1)</extracomment>
        <translation>Save Key Code Table To File</translation>
    </message>
    <message id="tq780_108">
        <source>Clear key definition,All keys clear ,If not appoint</source>
        <extracomment>tooltip of cmdKB(2)</extracomment>
        <translation>Clear key definition,All keys clear ,If not appoint</translation>
    </message>
    <message id="tq780_109">
        <source>Edit key press ,and record the key code</source>
        <extracomment>tooltip of chkEdit and cmdKB(3)</extracomment>
        <translation>Edit key press ,and record the key code</translation>
    </message>
    <message id="tq780_110">
        <source>Program TQ780 after key defined</source>
        <extracomment>tooltip of chkProg and cmdKB(4)</extracomment>
        <translation>Program TQ780 after key defined</translation>
    </message>
    <message id="tq780_111">
        <source>Test</source>
        <extracomment>caption of chkTest</extracomment>
        <translation>Test</translation>
    </message>
    <message id="tq780_112">
        <source>Press mouse left button for label, right button for layout</source>
        <extracomment>tooltip of every key button</extracomment>
        <translation>Press mouse left button for label, right button for layout</translation>
    </message>
    <message id="tq780_116">
        <source>K/B Beep</source>
        <extracomment>caption of chkBuzzer</extracomment>
        <translation>K/B Beep</translation>
    </message>
    <message id="tq780_117">
        <source>&lt;&lt;Slow Speed Fast&gt;&gt;</source>
        <extracomment>caption of Label2</extracomment>
        <translation>&lt;&lt;Slow Speed Fast&gt;&gt;</translation>
    </message>
    <message id="tq780_118">
        <source>Move left for slow speed, right for fast speed</source>
        <extracomment>tooltip of Label2 and sidSpeed</extracomment>
        <translation>Move left for slow speed, right for fast speed</translation>
    </message>
    <message id="tq780_119">
        <source>TQ780 Option</source>
        <extracomment>caption of Frame1</extracomment>
        <translation>TQ780 Option</translation>
    </message>
    <message id="tq780_120">
        <source>Are you sure? that will to do clear all key definition.</source>
        <extracomment>question before clearing all keys</extracomment>
        <translation>Are you sure? that will to do clear all key definition.</translation>
    </message>
    <message id="tq780_121">
        <source>Program TQ780 is successful</source>
        <extracomment>download succeeded</extracomment>
        <translation>Program TQ780 is successful</translation>
    </message>
    <message id="tq780_122">
        <source>Program TQ780 is failed,Check the TQ7800 Connector!!</source>
        <extracomment>download failed</extracomment>
        <translation>Program TQ780 is failed,Check the TQ7800 Connector!!</translation>
    </message>
    <message id="tq780_123">
        <source>Do you forget to save file!!Save it?</source>
        <extracomment>question on closing with unsaved changes</extracomment>
        <translation>Do you forget to save file!!Save it?</translation>
    </message>
    <message id="tq780_124">
        <source>TQ780</source>
        <extracomment>file name offered by the first file dialog</extracomment>
        <translation>TQ780</translation>
    </message>
    <message id="tq780_130">
        <source>The file cannot be opened.</source>
        <extracomment>a key table file cannot be opened</extracomment>
        <translation>The file cannot be opened.</translation>
    </message>
    <message id="tq780_131">
        <source>The file cannot be read.</source>
        <extracomment>a key table file cannot be read</extracomment>
        <translation>The file cannot be read.</translation>
    </message>
    <message id="tq780_132">
        <source>The file is not a key table: it holds %1 bytes, a key table 13192.</source>
        <extracomment>a key table file is too short; %1 is its length</extracomment>
        <translation>The file is not a key table: it holds %1 bytes, a key table 13192.</translation>
    </message>
    <message id="tq780_133">
        <source>Key %1 has a size other than 1 or 2 key units.</source>
        <extracomment>a key of the file has a size other than 1 or 2 units; %1 is the key number</extracomment>
        <translation>Key %1 has a size other than 1 or 2 key units.</translation>
    </message>
    <message id="tq780_134">
        <source>Key %1 has a code count outside 0 to 64.</source>
        <extracomment>a key of the file has a bad code count; %1 is the key number</extracomment>
        <translation>Key %1 has a code count outside 0 to 64.</translation>
    </message>
    <message id="tq780_135">
        <source>Key %1 has a code outside 0 to 255.</source>
        <extracomment>a key of the file has a code above 255; %1 is the key number</extracomment>
        <translation>Key %1 has a code outside 0 to 255.</translation>
    </message>
    <message id="tq780_136">
        <source>Key %1 has a key id outside -1 to 83.</source>
        <extracomment>a key of the file has a bad key id; %1 is the key number</extracomment>
        <translation>Key %1 has a key id outside -1 to 83.</translation>
    </message>
    <message id="tq780_137">
        <source>The file cannot be written: %1</source>
        <extracomment>a key table file cannot be written; %1 is the reason</extracomment>
        <translation>The file cannot be written: %1</translation>
    </message>
    <message id="tq780_138">
        <source>TQ780_CODEPAGE names a code page this system does not know: %1. Labels use the code page of the interface language.</source>
        <extracomment>the label code page chosen by TQ780_CODEPAGE is unknown; %1 is its value</extracomment>
        <translation>TQ780_CODEPAGE names a code page this system does not know: %1. Labels use the code page of the interface language.</translation>
    </message>
    <message id="tq780_139">
        <source>The keyboard control cannot be created: %1</source>
        <extracomment>the keyboard control cannot be created; %1 is the reason</extracomment>
        <translation>The keyboard control cannot be created: %1</translation>
    </message>
    <message id="tq780_150">
        <source>The label of key %1 holds “%2”, which the code page %3 cannot hold. Nothing was saved; change that label.</source>
        <extracomment>a label cannot be stored in the labels' code page; %1 the key number, %2 the character, %3 the code page</extracomment>
        <translation>The label of key %1 holds “%2”, which the code page %3 cannot hold. Nothing was saved; change that label.</translation>
    </message>
    <message id="tq780_151">
        <source>Key %1 is a merged key that reaches past the keyboard or over another merged key.</source>
        <extracomment>a merged key of the file cannot be drawn; %1 is the key number</extracomment>
        <translation>Key %1 is a merged key that reaches past the keyboard or over another merged key.</translation>
    </message>
    <message id="tq780_152">
        <source>Key %1 names a merged key it is not part of.</source>
        <extracomment>a key of the file names a block it does not belong to; %1 is the key number</extracomment>
        <translation>Key %1 names a merged key it is not part of.</translation>
    </message>
    <message id="tq780_153">
        <source>The keyboard speed of the file is outside 0 to 63.</source>
        <extracomment>the speed of the file is out of range</extracomment>
        <translation>The keyboard speed of the file is outside 0 to 63.</translation>
    </message>
    <message id="tq780_154">
        <source>Key %1 was not taken.</source>
        <extracomment>after a failed download: the key the keyboard did not take; %1 is its number</extracomment>
        <translation>Key %1 was not taken.</translation>
    </message>
    <message id="tq780_155">
        <source>The keyboard took no key of this download.</source>
        <extracomment>after a failed download in which the keyboard took no key at all</extracomment>
        <translation>The keyboard took no key of this download.</translation>
    </message>
    <message id="tq780_156">
        <source>The keyboard did not take the setting; the window shows what it has.</source>
        <extracomment>the keyboard did not accept the Sound box or the speed slider</extracomment>
        <translation>The keyboard did not take the setting; the window shows what it has.</translation>
    </message>
    <message id="tq780_157">
        <source>Loaded; the %1 bytes after its key table were not read.</source>
        <extracomment>a key table file longer than its record; %1 is how many bytes follow it</extracomment>
        <translation>Loaded; the %1 bytes after its key table were not read.</translation>
    </message>
    <message id="tq780_158">
        <source>Nothing answered: the keyboard is not connected or not powered.</source>
        <extracomment>after a failed download or setting whose last byte got no answer at all</extracomment>
        <translation>Nothing answered: the keyboard is not connected or not powered.</translation>
    </message>
    <message id="tq780_159">
        <source>The keyboard refused the key: it answered %1 instead of FA.</source>
        <extracomment>after a failed download whose last byte the keyboard refused; %1 is its answer in hex (FE)</extracomment>
        <translation>The keyboard refused the key: it answered %1 instead of FA.</translation>
    </message>
    <message id="tq780_160">
        <source>Keys of this window:
Ctrl+O  Load a key table or layout file
Ctrl+S  Save into the file in hand
Ctrl+Shift+S  Save as another file
Ctrl+Z  Undo
Ctrl+Y, Ctrl+Shift+Z  Redo
Ctrl+P  Print the key legends
Ctrl+Q  Quit
Tab, Shift+Tab  The next or the previous control
Arrow keys  Move within the key grid
Space, Enter  Click the key: its label
Menu, Shift+F10  Right button on the key: merge it with the selected key, or split its block
Escape  Close the label editor
F1  This list
While Program, Download or Test is on, every key is a keystroke to record or test.</source>
        <extracomment>the list of the window's keys, shown by F1</extracomment>
        <translation>Keys of this window:
Ctrl+O  Load a key table or layout file
Ctrl+S  Save into the file in hand
Ctrl+Shift+S  Save as another file
Ctrl+Z  Undo
Ctrl+Y, Ctrl+Shift+Z  Redo
Ctrl+P  Print the key legends
Ctrl+Q  Quit
Tab, Shift+Tab  The next or the previous control
Arrow keys  Move within the key grid
Space, Enter  Click the key: its label
Menu, Shift+F10  Right button on the key: merge it with the selected key, or split its block
Escape  Close the label editor
F1  This list
While Program, Download or Test is on, every key is a keystroke to record or test.</translation>
    </message>
    <message id="tq780_161">
        <source>TQ780 Program - %1</source>
        <extracomment>window caption after a file was loaded or saved; %1 is its name</extracomment>
        <translation>TQ780 Program - %1</translation>
    </message>
    <message id="tq780_162">
        <source>TQ780 Program</source>
        <extracomment>window caption after Clear of all keys</extracomment>
        <translation>TQ780 Program</translation>
    </message>
    <message id="tq780_163">
        <source>The keyboard did not answer the setting or refused it: check that it is connected and powered.</source>
        <extracomment>after a setting the keyboard did not take, when the link itself could be opened and the keyboard answered</extracomment>
        <translation>The keyboard did not answer the setting or refused it: check that it is connected and powered.</translation>
    </message>
    <message id="tq780_164">
        <source>Saving will not keep all of this file as it was written:</source>
        <extracomment>before a layout file is saved back, followed by a list of what it will not keep</extracomment>
        <translation>Saving will not keep all of this file as it was written:</translation>
    </message>
    <message id="tq780_165">
        <source>Keys seen: %1   wrong: %2</source>
        <extracomment>under the options while the key test is on: %1 keys pressed so far, %2 of them not sending what the key table has</extracomment>
        <translation>Keys seen: %1   wrong: %2</translation>
    </message>
</context>
</TS>
