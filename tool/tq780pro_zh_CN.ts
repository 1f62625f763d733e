<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en_US">
<context>
    <name></name>
    <message id="tq780_100">
        <source>TQ780 Program Kit</source>
        <extracomment>window caption; title of every message box</extracomment>
        <translation>TQ780 程式化工具</translation>
    </message>
    <message id="tq780_101">
        <source>Load</source>
        <extracomment>caption of cmdKB(0)</extracomment>
        <translation>读档</translation>
    </message>
    <message id="tq780_102">
        <source>Save</source>
        <extracomment>caption of cmdKB(1)</extracomment>
        <translation>存档</translation>
    </message>
    <message id="tq780_103">
        <source>Clear</source>
        <extracomment>caption of cmdKB(2)</extracomment>
        <translation>清除</translation>
    </message>
    <message id="tq780_104">
        <source>Program</source>
        <extracomment>caption of chkEdit and cmdKB(3)</extracomment>
        <translation>程式化</translation>
    </message>
    <message id="tq780_105">
        <source>Download</source>
        <extracomment>caption of chkProg and cmdKB(4)</extracomment>
        <translation>下载</translation>
    </message>
    <message id="tq780_106">
        <source>Read Key Code Table From File</source>
        <extracomment>tooltip of cmdKB(0)</extracomment>
        <translation>从档案中读取按键定义表</translation>
    </message>
    <message id="tq780_107">
        <source>Save Key Code Table To File</source>
        <extracomment>tooltip of cmdKB(1)</extracomment>
        <translation>将按键定义表存入档案中</translation>
    </message>
    <message id="tq780_108">
        <source>Clear key definition,All keys clear ,If not appoint</source>
        <extracomment>tooltip of cmdKB(2)</extracomment>
        <translation>清除按键定义，若没指定按键则全部清除</translation>
    </message>
    <message id="tq780_109">
        <source>Edit key press ,and record the key code</source>
        <extracomment>tooltip of chkEdit and cmdKB(3)</extracomment>
        <translation>编辑按键定义</translation>
    </message>
    <message id="tq780_110">
        <source>Program TQ780 after key defined</source>
        <extracomment>tooltip of chkProg and cmdKB(4)</extracomment>
        <translation>将编辑的按键定义下载至TQ780中</translation>
    </message>
    <message id="tq780_111">
        <source>Test</source>
        <extracomment>caption of chkTest</extracomment>
        <translation>测试</translation>
    </message>
    <message id="tq780_112">
        <source>Press mouse left button for label, right button for layout</source>
        <extracomment>tooltip of every key button</extracomment>
        <translation>按滑鼠左键为设定标签，右键则为布置按键</translation>
    </message>
    <message id="tq780_116">
        <source>K/B Beep</source>
        <extracomment>caption of chkBuzzer</extracomment>
        <translation>按键声</translation>
    </message>
    <message id="tq780_117">
        <source>&lt;&lt;Slow Speed Fast&gt;&gt;</source>
        <extracomment>caption of Label2</extracomment>
        <translation>&lt;&lt;慢 速度 快&gt;&gt;</translation>
    </message>
    <message id="tq780_118">
        <source>Move left for slow speed, right for fast speed</source>
        <extracomment>tooltip of Label2 and sidSpeed</extracomment>
        <translation>调至左方为慢速，右方为快速</translation>
    </message>
    <message id="tq780_119">
        <source>TQ780 Option</source>
        <extracomment>caption of Frame1</extracomment>
        <translation>TQ780其它设定</translation>
    </message>
    <message id="tq780_120">
        <source>Are you sure? that will to do clear all key definition.</source>
        <extracomment>question before clearing all keys</extracomment>
        <translation>确定要清除所有的按键定义？</translation>
    </message>
    <message id="tq780_121">
        <source>Program TQ780 is successful</source>
        <extracomment>download succeeded</extracomment>
        <translation>TQ780程式化已完成!!</translation>
    </message>
    <message id="tq780_122">
        <source>Program TQ780 is failed,Check the TQ7800 Connector!!</source>
        <extracomment>download failed</extracomment>
        <translation>TQ780程式化失败，请检查是否有连接TQ780!!</translation>
    </message>
    <message id="tq780_123">
        <source>Do you forget to save file!!Save it?</source>
        <extracomment>question on closing with unsaved changes</extracomment>
        <translation>你是否忘了存档呢!!要存档吗?</translation>
    </message>
    <message id="tq780_124">
        <source>TQ780</source>
        <extracomment>file name offered by the first file dialog</extracomment>
        <translation>TQ780</translation>
    </message>
    <message id="tq780_130">
        <source>The file cannot be opened.</source>
        <extracomment>a key table file cannot be opened</extracomment>
        <translation>无法打开档案。</translation>
    </message>
    <message id="tq780_131">
        <source>The file cannot be read.</source>
        <extracomment>a key table file cannot be read</extracomment>
        <translation>无法读取档案。</translation>
    </message>
    <message id="tq780_132">
        <source>The file is not a key table: it holds %1 bytes, a key table 13192.</source>
        <extracomment>a key table file is too short; %1 is its length</extracomment>
        <translation>这不是按键定义表档案：档案只有 %1 字节，按键定义表需 13192 字节。</translation>
    </message>
    <message id="tq780_133">
        <source>Key %1 has a size other than 1 or 2 key units.</source>
        <extracomment>a key of the file has a size other than 1 or 2 units; %1 is the key number</extracomment>
        <translation>按键 %1 的大小不是 1 或 2 个按键单位。</translation>
    </message>
    <message id="tq780_134">
        <source>Key %1 has a code count outside 0 to 64.</source>
        <extracomment>a key of the file has a bad code count; %1 is the key number</extracomment>
        <translation>按键 %1 的定义码数目不在 0 至 64 之间。</translation>
    </message>
    <message id="tq780_135">
        <source>Key %1 has a code outside 0 to 255.</source>
        <extracomment>a key of the file has a code above 255; %1 is the key number</extracomment>
        <translation>按键 %1 有超出 0 至 255 的定义码。</translation>
    </message>
    <message id="tq780_136">
        <source>Key %1 has a key id outside -1 to 83.</source>
        <extracomment>a key of the file has a bad key id; %1 is the key number</extracomment>
        <translation>按键 %1 的合并代号不在 -1 至 83 之间。</translation>
    </message>
    <message id="tq780_137">
        <source>The file cannot be written: %1</source>
        <extracomment>a key table file cannot be written; %1 is the reason</extracomment>
        <translation>无法写入档案：%1</translation>
    </message>
    <message id="tq780_138">
        <source>TQ780_CODEPAGE names a code page this system does not know: %1. Labels use the code page of the interface language.</source>
        <extracomment>the label code page chosen by TQ780_CODEPAGE is unknown; %1 is its value</extracomment>
        <translation>TQ780_CODEPAGE 指定的代码页无法使用：%1。标签改用界面语言的代码页。</translation>
    </message>
    <message id="tq780_139">
        <source>The keyboard control cannot be created: %1</source>
        <extracomment>the keyboard control cannot be created; %1 is the reason</extracomment>
        <translation>无法建立键盘控制组件：%1</translation>
    </message>
    <message id="tq780_150">
        <source>The label of key %1 holds “%2”, which the code page %3 cannot hold. Nothing was saved; change that label.</source>
        <extracomment>a label cannot be stored in the labels' code page; %1 the key number, %2 the character, %3 the code page</extracomment>
        <translation>按键 %1 的标签含有“%2”，代码页 %3 无法存放。档案未保存，请修改该标签。</translation>
    </message>
    <message id="tq780_151">
        <source>Key %1 is a merged key that reaches past the keyboard or over another merged key.</source>
        <extracomment>a merged key of the file cannot be drawn; %1 is the key number</extracomment>
        <translation>按键 %1 是超出键盘范围或与其他合并按键重叠的合并按键。</translation>
    </message>
    <message id="tq780_152">
        <source>Key %1 names a merged key it is not part of.</source>
        <extracomment>a key of the file names a block it does not belong to; %1 is the key number</extracomment>
        <translation>按键 %1 的合并代号指向一个不包含它的合并按键。</translation>
    </message>
    <message id="tq780_153">
        <source>The keyboard speed of the file is outside 0 to 63.</source>
        <extracomment>the speed of the file is out of range</extracomment>
        <translation>档案中的键盘速度不在 0 至 63 之间。</translation>
    </message>
    <message id="tq780_154">
        <source>Key %1 was not taken.</source>
        <extracomment>after a failed download: the key the keyboard did not take; %1 is its number</extracomment>
        <translation>按键 %1 未被键盘接受。</translation>
    </message>
    <message id="tq780_155">
        <source>The keyboard took no key of this download.</source>
        <extracomment>after a failed download in which the keyboard took no key at all</extracomment>
        <translation>键盘没有接受这次下载的任何按键。</translation>
    </message>
    <message id="tq780_156">
        <source>The keyboard did not take the setting; the window shows what it has.</source>
        <extracomment>the keyboard did not accept the Sound box or the speed slider</extracomment>
        <translation>键盘没有接受这个设置;窗口显示的是键盘现有的设置。</translation>
    </message>
    <message id="tq780_157">
        <source>Loaded; the %1 bytes after its key table were not read.</source>
        <extracomment>a key table file longer than its record; %1 is how many bytes follow it</extracomment>
        <translation>已载入;按键表之后的 %1 个字节未被读取。</translation>
    </message>
    <message id="tq780_158">
        <source>Nothing answered: the keyboard is not connected or not powered.</source>
        <extracomment>after a failed download or setting whose last byte got no answer at all</extracomment>
        <translation>没有任何回应:键盘未连接或未通电。</translation>
    </message>
    <message id="tq780_159">
        <source>The keyboard refused the key: it answered %1 instead of FA.</source>
        <extracomment>after a failed download whose last byte the keyboard refused; %1 is its answer in hex (FE)</extracomment>
        <translation>键盘拒绝了该按键:它回应 %1,而不是 FA。</translation>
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
        <translation>本窗口的按键:
Ctrl+O  读取按键定义表或布置档
Ctrl+S  存入当前的档案
Ctrl+Shift+S  另存新档
Ctrl+Z  撤销
Ctrl+Y, Ctrl+Shift+Z  重做
Ctrl+P  打印按键标签
Ctrl+Q  退出
Tab, Shift+Tab  下一个或上一个控件
方向键  在按键表中移动
Space, Enter  按下按键:设定标签
Menu, Shift+F10  按键上的右键:与选取的按键合并,或分开合并的按键
Escape  关闭标签编辑
F1  本列表
程式化、下载或测试进行时,每个按键都是要记录或测试的按键。</translation>
    </message>
    <message id="tq780_161">
        <source>TQ780 Program - %1</source>
        <extracomment>window caption after a file was loaded or saved; %1 is its name</extracomment>
        <translation>TQ780 程式化工具 - %1</translation>
    </message>
    <message id="tq780_162">
        <source>TQ780 Program</source>
        <extracomment>window caption after Clear of all keys</extracomment>
        <translation>TQ780 程式化工具</translation>
    </message>
    <message id="tq780_163">
        <source>The keyboard did not answer the setting or refused it: check that it is connected and powered.</source>
        <extracomment>after a setting the keyboard did not take, when the link itself could be opened and the keyboard answered</extracomment>
        <translation>键盘没有回应或拒绝了该设定:请检查是否有连接TQ780且已通电。</translation>
    </message>
    <message id="tq780_164">
        <source>Saving will not keep all of this file as it was written:</source>
        <extracomment>before a layout file is saved back, followed by a list of what it will not keep</extracomment>
        <translation>存档将无法完整保留此档案原来的内容:</translation>
    </message>
    <message id="tq780_165">
        <source>Keys seen: %1   wrong: %2</source>
        <extracomment>under the options while the key test is on: %1 keys pressed so far, %2 of them not sending what the key table has</extracomment>
        <translation>已测按键: %1   错误: %2</translation>
    </message>
</context>
</TS>
