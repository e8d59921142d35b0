<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>关于 Tamsel</source>
        <translation>About Tamsel</translation>
    </message>
    <message>
        <source>TamselIFS基础版，%1</source>
        <translation>TamselIFS Basic Edition, version %1</translation>
    </message>
    <message>
        <source>版权所有 (C) 2022.10.30</source>
        <translation>Copyright (C) 2022.10.30</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CAtomicFile</name>
    <message>
        <source>无法写入文件 %1：%2</source>
        <translation>Cannot write the file %1: %2</translation>
    </message>
</context>
<context>
    <name>CColourExport</name>
    <message>
        <source>无法导出彩色图片 %1：彩色图片只能写成 PNG 文件（.png）。</source>
        <translation>Cannot export the colour image %1: colour images can only be written as PNG files (.png).</translation>
    </message>
</context>
<context>
    <name>CColourExportDlg</name>
    <message>
        <source>导出彩色图片</source>
        <translation>Export Colour Image</translation>
    </message>
    <message>
        <source>等概率</source>
        <translation>Equal chances</translation>
    </message>
    <message>
        <source>按面积</source>
        <translation>By area</translation>
    </message>
    <message>
        <source>按页的概率</source>
        <translation>By the pages' probabilities</translation>
    </message>
    <message>
        <source>调色板(&amp;P)：</source>
        <translation>&amp;Palette:</translation>
    </message>
    <message>
        <source>伽马(&amp;G)：</source>
        <translation>&amp;Gamma:</translation>
    </message>
    <message>
        <source>每边采样数(&amp;S)：</source>
        <translation>&amp;Samples per side:</translation>
    </message>
    <message>
        <source>选择映射(&amp;W)：</source>
        <translation>Map &amp;weights:</translation>
    </message>
    <message>
        <source>导出(&amp;E)...</source>
        <translation>&amp;Export...</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>透明背景(&amp;T)</source>
        <translation>&amp;Transparent background</translation>
    </message>
    <message>
        <source>不画纸张和背景：像素的不透明度就是它的亮度，没有点落上的像素完全透明</source>
        <translation>No paper or background: a pixel's opacity is its brightness, and pixels no point falls on are fully transparent</translation>
    </message>
    <message>
        <source>每通道位数(&amp;B)：</source>
        <translation>&amp;Bits per channel:</translation>
    </message>
</context>
<context>
    <name>CColourOptions</name>
    <message>
        <source>伽马值必须在 %1 到 %2 之间，而不是 %3。</source>
        <translation>The gamma must be between %1 and %2, not %3.</translation>
    </message>
    <message>
        <source>超采样必须是 1 到 %1 之间的整数，而不是 %2。</source>
        <translation>The supersampling must be a whole number from 1 to %1, not %2.</translation>
    </message>
    <message>
        <source>没有名为“%1”的调色板，可用的有：%2。</source>
        <translation>There is no palette named “%1”; the palettes are: %2.</translation>
    </message>
    <message>
        <source>每通道位数必须是 8 或 16，而不是 %1。</source>
        <translation>The bits a channel must be 8 or 16, not %1.</translation>
    </message>
</context>
<context>
    <name>CCommandLineInfo</name>
    <message>
        <source>无法使用文件名“%1”：它不是 UTF-8 编码的文字，程序无法原样找到或写入这个文件。请给文件改一个名字。</source>
        <translation>Cannot use the file name "%1": it is not UTF-8 text, so the program cannot find or write this file by that name. Please give the file another name.</translation>
    </message>
    <message>
        <source>缺少要打印的文档（用法：tamsel /p 文档，或 tamsel /pt 文档 打印机）。</source>
        <translation>The document to print is missing (usage: tamsel /p DOCUMENT, or tamsel /pt DOCUMENT PRINTER).</translation>
    </message>
    <message>
        <source>缺少打印机的名称（用法：tamsel /pt 文档 打印机 [驱动程序 [端口]]）。</source>
        <translation>The name of the printer is missing (usage: tamsel /pt DOCUMENT PRINTER [DRIVER [PORT]]).</translation>
    </message>
    <message>
        <source>多余的参数“%1”（用法：tamsel /pt 文档 打印机 [驱动程序 [端口]]）。</source>
        <translation>Extra arguments "%1" (usage: tamsel /pt DOCUMENT PRINTER [DRIVER [PORT]]).</translation>
    </message>
</context>
<context>
    <name>CConsoleCommands</name>
    <message>
        <source>正在导出图片 %1%</source>
        <translation>Exporting the image %1%</translation>
    </message>
    <message>
        <source>“%1”不是 IFS 库：其中没有条目。</source>
        <translation>"%1" is not an IFS library: it has no entries.</translation>
    </message>
    <message>
        <source>无法打开文档“%1”：%2</source>
        <translation>Cannot open the document "%1": %2</translation>
    </message>
    <message>
        <source>--%1 只能与 --colour 一起用。</source>
        <translation>--%1 can only be used with --colour.</translation>
    </message>
    <message>
        <source>--gamma 需要 %1 到 %2 之间的数，而不是“%3”。</source>
        <translation>--gamma needs a number from %1 to %2, not "%3".</translation>
    </message>
    <message>
        <source>--supersample 需要 1 到 %1 之间的整数，而不是“%2”。</source>
        <translation>--supersample needs a whole number from 1 to %1, not "%2".</translation>
    </message>
    <message>
        <source>--weights 需要 equal、area 或 pages，而不是“%1”。</source>
        <translation>--weights needs equal, area or pages, not "%1".</translation>
    </message>
    <message>
        <source>--seed 需要 0 到 4294967295 之间的整数，而不是“%1”。</source>
        <translation>--seed needs a whole number from 0 to 4294967295, not "%1".</translation>
    </message>
    <message>
        <source>--colour 只能写 PNG 图片：“%1”的扩展名不是 .png。</source>
        <translation>--colour can only write PNG images: "%1" does not end in .png.</translation>
    </message>
    <message>
        <source>已写入 %1：%2×%3 像素，%4 页，画布缩放 %5，图片缩放 %6，点密度 %7。
</source>
        <translation>Wrote %1: %2×%3 pixels, pages: %4, canvas zoom %5, image zoom %6, point density %7.
</translation>
    </message>
    <message>
        <source>--list 需要一个 IFS库 参数（tamsel --help 显示用法）。</source>
        <translation>--list needs one IFS_LIBRARY argument (tamsel --help shows the usage).</translation>
    </message>
    <message>
        <source>--to-ifs 需要 文档 和 条目 两个参数（tamsel --help 显示用法）。</source>
        <translation>--to-ifs needs the two arguments DOCUMENT and ENTRY (tamsel --help shows the usage).</translation>
    </message>
    <message>
        <source>--render 需要 IFS文件 和 图片文件 两个参数（tamsel --help 显示用法）。</source>
        <translation>--render needs the two arguments IFS_FILE and IMAGE_FILE (tamsel --help shows the usage).</translation>
    </message>
    <message>
        <source>用法：tamsel [文档]
      tamsel --render IFS文件 图片文件 [--seed N] [--threads N] [--entry 条目]
      tamsel --render IFS文件 图片.png --colour [--palette 名称] [--gamma G] [--supersample N] [--weights equal|area|pages] [--seed N] [--threads N] [--entry 条目]
      tamsel --info IFS文件或文档 [--json] [--threads N] [--entry 条目]
      tamsel --list IFS库
      tamsel --to-ifs 文档 条目
      tamsel --to-flame 文档 [名称] [--entry 条目]
      tamsel /p 文档
      tamsel /pt 文档 打印机 [驱动程序 [端口]]
      tamsel --help
      tamsel --version

不带参数时打开 Tamsel 的窗口；给出文档（.ifst 文件，或 Tamsel 导出的 PNG 图片）
时在窗口中打开它。

--render 不开窗口、也不需要显示器：读取当前目录下的设置文件 conf.ini，
像“导入IFS”那样把 IFS 文件导入一个空文档，再像勾选了“显示效果”的
“导出图片”那样画出吸引子，写入图片文件。图片格式由扩展名决定（.bmp、.png
等）。成功时打印一行摘要，退出码为 0；出错时在标准错误上打印一行原因，
退出码不为 0，也不留下不完整的图片文件。
IFS 文件可以是 IFS 文本文件、IFS 库（.ifs，用 --entry 选择条目）或 Tamsel
导出的 PNG 图片：图片按它带有的页和设置重画，没有 --seed 时用它的种子。
PNG 图片带有它的页、设置和给定的种子。
彩色的 PNG 图片（带有 TamselColour 文本块）写成 .png 时，不加选项也按它的选项
画成彩色。
--colour 画彩色的密度图（只能写成 .png）：每个点的颜色向产生它的变换的颜色
移动一半，每个像素的亮度按落在它上面的点数取对数，再做伽马校正。

--info 不开窗口：像“IFS 信息”窗口那样计算 IFS 文本文件、IFS 库的条目（用
--entry 选择）或文档（.ifst）的各页行列式、压缩比、相似变换和不动点，以及
压缩性、相似维数、吸引子是否有界、包围盒及其误差和盒维数（weights 说明画图
时怎样选择变换），每项一行“键: 值”，每页一行。系数含 nan 或无穷大的画出页
列在 non_finite_pages 中，不计入系统的数字。

/p 和 /pt 也不开窗口、不需要显示器：把文档的画布打印成一页，/p 用默认
打印机，/pt 用名为“打印机”的 CUPS 队列（驱动程序和端口可以给出，但不起
作用）。作业交给打印系统后退出码为 0，否则为 1，并在标准错误上打印一行原因。

  --render              从命令行画图，需要 IFS文件 和 图片文件 两个参数
  --seed N              用 N（0 到 4294967295）作随机数种子而不是当前时间：
                        同样的输入得到逐字节相同的图片
  --entry 条目          画 IFS 库中这个名称的条目
  --threads N           用 N 个线程画图（默认用所有处理器核心）；线程数
                        不影响图片的内容
  --list                在标准输出上列出 IFS 库的条目名称，每行一个
  --colour              画彩色的密度图而不是四种颜色的图片（PNG）
  --palette 名称        变换颜色所取的调色板：%1（默认 %2）
  --gamma G             色调映射的伽马值，%3 到 %4（默认 2.2）
  --supersample N       每个像素每边 N 个采样，1 到 %5（默认 1），使边缘平滑
  --weights equal|area|pages  选择变换的机会：相等，与面积 |ad-bc| 成正比，或按
                        页的概率（默认：文档按概率选择映射时 pages，否则 area）
  --to-ifs              把文档（.ifst）的页作为 IFS 库中名为 条目 的一个条目
                        写到标准输出，供其他程序读取
  --to-flame            把文档（或 --render 能读的 IFS 文件）画图用的页作为火焰
                        （flam3 的 XML）写到标准输出，名称默认为文件名
  --info                打印 IFS 信息，需要一个 IFS文件 或 文档 参数
  --json                以 JSON 格式打印（与 --info 一起用）
  /p, -p, --print       在默认打印机上打印文档
  /pt, -pt, --print-to  在给出的打印机上打印文档
  -h, --help            显示本说明
  --version             显示程序的名称和版本
  --language zh_CN|en   本次运行的语言：中文（zh_CN）或英文（en）；不给出时用
                        “设置”菜单中选择的语言，默认中文

退出码：0 成功，1 失败，2 命令行有误。详见 man tamsel。
</source>
        <translation>Usage: tamsel [DOCUMENT]
      tamsel --render IFS_FILE IMAGE_FILE [--seed N] [--threads N] [--entry ENTRY]
      tamsel --render IFS_FILE IMAGE.png --colour [--palette NAME] [--gamma G] [--supersample N] [--weights equal|area|pages] [--seed N] [--threads N] [--entry ENTRY]
      tamsel --info IFS_FILE_OR_DOCUMENT [--json] [--threads N] [--entry ENTRY]
      tamsel --list IFS_LIBRARY
      tamsel --to-ifs DOCUMENT ENTRY
      tamsel --to-flame DOCUMENT [NAME] [--entry ENTRY]
      tamsel /p DOCUMENT
      tamsel /pt DOCUMENT PRINTER [DRIVER [PORT]]
      tamsel --help
      tamsel --version

Without arguments Tamsel opens its window; given a DOCUMENT (an .ifst file, or a
PNG image exported by Tamsel) it opens that document in the window.

--render opens no window and needs no display: it reads the settings file
conf.ini of the current folder, imports IFS_FILE into an empty document as
"Import IFS" does, then draws the attractor as "Export Image" does with "Show
Effect" ticked and writes IMAGE_FILE. The extension decides the image format
(.bmp, .png and so on). On success it prints a one-line summary and exits with
0; on an error it prints one line with the reason on standard error, exits with
another code and leaves no incomplete image file behind.
IFS_FILE may be an IFS text file, an IFS library (.ifs, --entry chooses the
entry) or a PNG image exported by Tamsel: the image is drawn again from the
pages and settings it carries, with its own seed unless --seed is given.
A PNG image carries its pages, its settings and the seed given.
A coloured PNG image (one with a TamselColour text chunk) written as .png is
drawn in colour with its own options, even without any option.
--colour draws a coloured density picture (written only as .png): each point's
colour moves halfway towards the colour of the map that produced it, and each
pixel's brightness is the logarithm of the number of points on it, gamma
corrected.

--info opens no window: as the "IFS Information" window does, it works out for
an IFS text file, an entry of an IFS library (chosen with --entry) or a document
(.ifst) each page's determinant, contraction ratio, similarity and fixed point,
and the system's contraction, similarity dimension, whether the attractor is
bounded, its bounding box with its error and its box dimension (weights says how
the maps are chosen when drawing), one "key: value" line each, one line per
page. Drawn pages with nan or infinite coefficients are listed in
non_finite_pages and left out of the system's figures.

/p and /pt open no window and need no display either: they print the
document's canvas on one page, /p on the default printer, /pt on the CUPS queue
named PRINTER (DRIVER and PORT may be given but have no effect). The exit code
is 0 once the job is handed to the print system, else 1, with one line with the
reason on standard error.

  --render              draw from the command line; needs the two arguments
                        IFS_FILE and IMAGE_FILE
  --seed N              use N (0 to 4294967295) as the random seed instead of
                        the current time: the same input gives a byte-identical
                        image
  --entry ENTRY         draw the entry of this name of an IFS library
  --threads N           draw with N threads (all processor cores by default);
                        the number of threads does not change the image
  --list                list the entry names of an IFS library on standard
                        output, one per line
  --colour              draw a coloured density picture instead of a picture in
                        four colours (PNG)
  --palette NAME        the palette the maps' colours come from: %1 (default %2)
  --gamma G             the gamma of the tone mapping, %3 to %4 (default 2.2)
  --supersample N       N samples along each side of a pixel, 1 to %5 (default
                        1), for smooth edges
  --weights equal|area|pages  the maps' chances: equal, in proportion to the
                        area |ad-bc|, or by the pages' probabilities (default:
                        pages when the document chooses maps by probability,
                        else area)
  --to-ifs              write the pages of a document (.ifst) to standard output
                        as one entry named ENTRY of an IFS library, for other
                        programs to read
  --to-flame            write the pages a document (or an IFS file that --render
                        reads) is drawn from to standard output as a flame (the
                        XML of flam3), named NAME, by default the file's name
  --info                print the IFS information; needs one IFS_FILE or
                        DOCUMENT argument
  --json                print it as JSON (with --info)
  /p, -p, --print       print the document on the default printer
  /pt, -pt, --print-to  print the document on the printer given
  -h, --help            show this help
  --version             show the program's name and version
  --language zh_CN|en   the language of this run: Chinese (zh_CN) or English
                        (en); without it the language chosen in the Settings
                        menu, Chinese by default

Exit codes: 0 success, 1 failure, 2 wrong command line. See man tamsel.
</translation>
    </message>
    <message>
        <source>--to-flame 需要 文档 参数和可选的 名称（tamsel --help 显示用法）。</source>
        <translation>--to-flame needs a DOCUMENT argument and, optionally, a NAME (tamsel --help shows the usage).</translation>
    </message>
    <message>
        <source>  --depth 8|16          彩色图片每个通道的位数（默认 8）；16 位时暗处的
                        层次更细
  --transparent         彩色图片不画纸张和背景：像素的不透明度就是它的
                        亮度，没有点落上的像素完全透明
</source>
        <translation>  --depth 8|16          the bits of each channel of a colour picture (default
                        8); 16 bits keep finer shades where it is dark
  --transparent         a colour picture without paper or background: a
                        pixel's opacity is its brightness, and pixels no
                        point falls on are fully transparent
</translation>
    </message>
    <message>
        <source>--depth 需要 8 或 16，而不是“%1”。</source>
        <translation>--depth needs 8 or 16, not "%1".</translation>
    </message>
</context>
<context>
    <name>CCupsJob</name>
    <message>
        <source>无法连接到打印服务（CUPS，%1）：%2</source>
        <translation>Cannot connect to the print service (CUPS, %1): %2</translation>
    </message>
</context>
<context>
    <name>CDataExchange</name>
    <message>
        <source>请输入一个数字。</source>
        <translation>Please enter a number.</translation>
    </message>
    <message>
        <source>请输入一个整数。</source>
        <translation>Please enter a whole number.</translation>
    </message>
</context>
<context>
    <name>CDocumentFile</name>
    <message>
        <source>Tamsel Files (*.ifst)|*.ifst|所有文件(*.*)|*.*||</source>
        <translation>Tamsel Files (*.ifst)|*.ifst|All Files (*.*)|*.*||</translation>
    </message>
    <message>
        <source>第 %1 行不是七个以逗号分隔的数。</source>
        <translation>Line %1 is not seven numbers separated by commas.</translation>
    </message>
    <message>
        <source>第 %1 行不是六个以逗号分隔的数。</source>
        <translation>Line %1 is not six numbers separated by commas.</translation>
    </message>
    <message>
        <source>第 %1 行的概率（第七个数）不是有限的非负数。</source>
        <translation>The probability on line %1 (the seventh number) is not a finite non-negative number.</translation>
    </message>
</context>
<context>
    <name>CExportJob</name>
    <message>
        <source>无法导出图片 %1：不支持这种图片格式，请使用 .bmp 或 .png 等扩展名。</source>
        <translation>Cannot export the image %1: this image format is not supported; use an extension such as .bmp or .png.</translation>
    </message>
    <message>
        <source>无法导出图片：图片尺寸 %1×%2 无效，宽和高都必须大于零。</source>
        <translation>Cannot export the image: the size %1×%2 is not valid; width and height must both be greater than zero.</translation>
    </message>
    <message>
        <source>无法导出图片：要画的点太多（%1 个），请降低点密度或图片尺寸。</source>
        <translation>Cannot export the image: too many points to draw (%1); lower the point density or the image size.</translation>
    </message>
    <message>
        <source>无法导出图片：图片太大（%1×%2 像素），需要 %3 内存，而可用的只有 %4。</source>
        <translation>Cannot export the image: the image is too large (%1×%2 pixels); it needs %3 of memory, and only %4 is available.</translation>
    </message>
    <message>
        <source>无法导出图片：图片太大（%1×%2 像素），内存不足。</source>
        <translation>Cannot export the image: the image is too large (%1×%2 pixels) for the memory.</translation>
    </message>
    <message>
        <source>无法写入文件 %1：图片编码失败。</source>
        <translation>Cannot write the file %1: the image could not be encoded.</translation>
    </message>
</context>
<context>
    <name>CFileIconProvider</name>
    <message>
        <source>驱动器</source>
        <translation>Drive</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
</context>
<context>
    <name>CFlameFile</name>
    <message>
        <source>火焰“%1”的第 %2 个变换的 coefs 不是六个有限的数。</source>
        <translation>The coefs of xform %2 of the flame "%1" are not six finite numbers.</translation>
    </message>
    <message>
        <source>火焰“%1”的第 %2 个变换的 weight 不是有限的非负数。</source>
        <translation>The weight of xform %2 of the flame "%1" is not a finite number of at least 0.</translation>
    </message>
    <message>
        <source>火焰“%1”的第 %2 个变换的 linear 不是一个有限的数。</source>
        <translation>The linear of xform %2 of the flame "%1" is not one finite number.</translation>
    </message>
    <message>
        <source>火焰“%1”用了 post 变换（仿射之后的第二个仿射变换），只能读取只用 linear 变换的火焰。</source>
        <translation>The flame "%1" uses post transforms (a second affine map after the variations); only flames of linear variations alone can be read.</translation>
    </message>
    <message>
        <source>火焰“%1”用了 chaos（随前一个变换而变的权重），只能读取只用 linear 变换的火焰。</source>
        <translation>The flame "%1" uses chaos (weights that depend on the previous xform); only flames of linear variations alone can be read.</translation>
    </message>
    <message>
        <source>火焰“%1”用了 %2 变换，只能读取只用 linear 变换的火焰。</source>
        <translation>The flame "%1" uses the %2 variation; only flames of linear variations alone can be read.</translation>
    </message>
    <message>
        <source>火焰“%1”的第 %2 个变换没有 coefs 或 linear。</source>
        <translation>Xform %2 of the flame "%1" has no coefs or no linear.</translation>
    </message>
    <message>
        <source>火焰“%1”的变换超过 %2 个。</source>
        <translation>The flame "%1" has more than %2 xforms.</translation>
    </message>
    <message>
        <source>火焰文件(*.flame *.flam3)|*.flame;*.flam3||</source>
        <translation>Flame files (*.flame *.flam3)|*.flame;*.flam3||</translation>
    </message>
    <message>
        <source>文件含有文档类型定义（DOCTYPE），不予读取。</source>
        <translation>The file holds a document type definition (DOCTYPE) and is not read.</translation>
    </message>
    <message>
        <source>文件含有实体引用，不予读取。</source>
        <translation>The file holds an entity reference and is not read.</translation>
    </message>
    <message>
        <source>元素嵌套超过 %1 层。</source>
        <translation>Elements are nested more than %1 deep.</translation>
    </message>
    <message>
        <source>元素超过 %1 个。</source>
        <translation>More than %1 elements.</translation>
    </message>
    <message>
        <source>火焰超过 %1 个。</source>
        <translation>More than %1 flames.</translation>
    </message>
    <message>
        <source>火焰 %1</source>
        <translation>Flame %1</translation>
    </message>
    <message>
        <source>火焰“%1”用了三维属性 %2，只能读取平面的火焰。</source>
        <translation>The flame "%1" uses the three-dimensional attribute %2; only plane flames can be read.</translation>
    </message>
    <message>
        <source>火焰“%1”有 finalxform（最后的变换），只能读取只用 linear 变换的火焰。</source>
        <translation>The flame "%1" has a finalxform (a final transform); only flames of linear variations alone can be read.</translation>
    </message>
    <message>
        <source>火焰“%1”有 symmetry 元素（加上的对称变换），只能读取只用 linear 变换的火焰。</source>
        <translation>The flame "%1" has a symmetry element (added symmetric xforms); only flames of linear variations alone can be read.</translation>
    </message>
    <message>
        <source>XML 有误：%1（第 %2 行）。</source>
        <translation>The XML is not valid: %1 (line %2).</translation>
    </message>
    <message>
        <source>其中没有 &lt;flame&gt; 元素。</source>
        <translation>It holds no &lt;flame&gt; element.</translation>
    </message>
    <message>
        <source>火焰“%1”没有变换。</source>
        <translation>The flame "%1" has no xforms.</translation>
    </message>
    <message>
        <source>无法读取火焰文件“%1”：%2</source>
        <translation>Cannot read the flame file "%1": %2</translation>
    </message>
    <message>
        <source>“%1”不是可读的火焰文件：%2</source>
        <translation>"%1" is not a flame file that can be read: %2</translation>
    </message>
    <message>
        <source>第 %1 页的系数不都是有限的数，火焰文件写不下它。</source>
        <translation>The coefficients of page %1 are not all finite numbers; a flame file cannot hold them.</translation>
    </message>
    <message>
        <source>文档画图用的页少于 %1 个，没有可导出的火焰。</source>
        <translation>The document draws from fewer than %1 pages: there is no flame to export.</translation>
    </message>
</context>
<context>
    <name>CIfsInfoDlg</name>
    <message>
        <source>按面积选择映射</source>
        <translation>maps weighted by area</translation>
    </message>
    <message>
        <source>按压缩比的 D 次方选择映射</source>
        <translation>maps weighted by ratio to the power D</translation>
    </message>
    <message>
        <source>计算中…</source>
        <translation>Computing…</translation>
    </message>
    <message>
        <source>否（两个方向的伸缩 %1 和 %2 不同）</source>
        <translation>No (scales %1 and %2 differ)</translation>
    </message>
    <message>
        <source>是（含镜像），比例 %1，X旋转 %2°</source>
        <translation>Yes (with reflection), ratio %1, X rotation %2°</translation>
    </message>
    <message>
        <source>是，比例 %1，旋转 %2°</source>
        <translation>Yes, ratio %1, rotation %2°</translation>
    </message>
    <message>
        <source>无（超出浮点数的范围）</source>
        <translation>None (beyond the range of floating-point numbers)</translation>
    </message>
    <message>
        <source>无（I − A 不可逆）</source>
        <translation>None (I − A is not invertible)</translation>
    </message>
    <message>
        <source>系数不是有限数，不计入各项数字</source>
        <translation>Coefficients not finite, not counted</translation>
    </message>
    <message>
        <source>系数不是有限数</source>
        <translation>Coefficients not finite</translation>
    </message>
    <message>
        <source>不压缩：压缩比 %1 ≥ 1，这一页把图形放大，它的点不会收拢</source>
        <translation>Not contracting: ratio %1 ≥ 1, the page enlarges the figure and its points do not converge</translation>
    </message>
    <message>
        <source>不参与绘图</source>
        <translation>Not drawn</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>第 %1 页</source>
        <translation>page %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, page </translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>无：吸引子无界</source>
        <translation>None: the attractor is unbounded</translation>
    </message>
    <message>
        <source>无：在 %1 个映射的乘积之内找不到压缩</source>
        <translation>None: no contraction found among products of up to %1 maps</translation>
    </message>
    <message>
        <source>无：吸引子超出浮点数的范围</source>
        <translation>None: the attractor is beyond the range of floating-point numbers</translation>
    </message>
    <message>
        <source>x 从 %1 到 %2，y 从 %3 到 %4（宽 %5，高 %6，画布单位，误差不超过 %7）</source>
        <translation>x from %1 to %2, y from %3 to %4 (width %5, height %6, canvas units, error at most %7)</translation>
    </message>
    <message>
        <source>x 从 %1 到 %2，y 从 %3 到 %4（宽 %5，高 %6，画布单位）</source>
        <translation>x from %1 to %2, y from %3 to %4 (width %5, height %6, canvas units)</translation>
    </message>
    <message>
        <source>无：内存不足，无法测量</source>
        <translation>None: not enough memory to measure it</translation>
    </message>
    <message>
        <source>无：图中的点太少，数不出盒子</source>
        <translation>None: too few points in the image to count boxes</translation>
    </message>
    <message>
        <source>%1（%2；盒子边长 %3 到 %4 像素，图宽 %5 像素；拟合残差 %6%7）</source>
        <translation>%1 (%2; boxes of %3–%4 px, image %5 px wide; fit residual %6%7)</translation>
    </message>
    <message>
        <source>；曲线不直，仅供参考</source>
        <translation>; not a straight line, a rough guide only</translation>
    </message>
    <message>
        <source>页</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>行列式</source>
        <translation>Determinant</translation>
    </message>
    <message>
        <source>压缩比</source>
        <translation>Ratio</translation>
    </message>
    <message>
        <source>相似变换</source>
        <translation>Similarity</translation>
    </message>
    <message>
        <source>不动点</source>
        <translation>Fixed point</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>绘图规则：</source>
        <translation>Drawing rule:</translation>
    </message>
    <message>
        <source>页数：</source>
        <translation>Pages:</translation>
    </message>
    <message>
        <source>压缩性：</source>
        <translation>Contraction:</translation>
    </message>
    <message>
        <source>相似维数：</source>
        <translation>Similarity dimension:</translation>
    </message>
    <message>
        <source>盒维数：</source>
        <translation>Box-counting dimension:</translation>
    </message>
    <message>
        <source>包围盒：</source>
        <translation>Bounding box:</translation>
    </message>
    <message>
        <source>IFS 信息</source>
        <translation>IFS Information</translation>
    </message>
    <message>
        <source>按概率选择映射</source>
        <translation>Maps chosen by probability</translation>
    </message>
    <message>
        <source>每个映射机会相同，只画前 %1 页</source>
        <translation>Every map has the same chance; only the first %1 pages are drawn</translation>
    </message>
    <message>
        <source>每个映射机会相同</source>
        <translation>Every map has the same chance</translation>
    </message>
    <message>
        <source>%1 页，其中 %2 页参与绘图</source>
        <translation>Pages: %1, drawn: %2</translation>
    </message>
    <message>
        <source>%1 页，其中前 %2 页参与绘图</source>
        <translation>Pages: %1, drawn: the first %2</translation>
    </message>
    <message>
        <source>%1 页</source>
        <translation>Pages: %1</translation>
    </message>
    <message>
        <source>；%1的系数不是有限数，不计入各项数字</source>
        <translation>; %1: coefficients not finite, left out of the figures</translation>
    </message>
    <message>
        <source>参与绘图的页的系数都不是有限数，不画吸引子</source>
        <translation>No drawn page has finite coefficients: no attractor is drawn</translation>
    </message>
    <message>
        <source>少于 %1 页，不画吸引子</source>
        <translation>Fewer than %1 pages: no attractor is drawn</translation>
    </message>
    <message>
        <source>压缩：每一页的压缩比都小于 1</source>
        <translation>Contracting: every page's ratio is less than 1</translation>
    </message>
    <message>
        <source>平均压缩：有的页不压缩，但压缩比对数的平均值 %1 小于 0，混沌游戏仍会收拢</source>
        <translation>Contracting on average: some pages do not contract, but the mean log ratio %1 is less than 0, so the chaos game still converges</translation>
    </message>
    <message>
        <source>不压缩：压缩比对数的平均值 %1 不小于 0，图形会发散成一团或消失</source>
        <translation>Not contracting: the mean log ratio %1 is not less than 0, the figure spreads into a blur or vanishes</translation>
    </message>
    <message>
        <source>%1（Σ rᵢ^D = 1；各部分重叠时真实维数小于此值%2）</source>
        <translation>%1 (Σ rᵢ^D = 1; where the parts overlap, the true dimension is less%2)</translation>
    </message>
    <message>
        <source>，平面上至多为 2</source>
        <translation>, at most 2 in the plane</translation>
    </message>
    <message>
        <source>无：不是每一页都是相似变换</source>
        <translation>None: not every page is a similarity</translation>
    </message>
    <message>
        <source>无：有的页不压缩</source>
        <translation>None: some pages do not contract</translation>
    </message>
    <message>
        <source>无：无法启动计算线程</source>
        <translation>None: the computing thread could not be started</translation>
    </message>
</context>
<context>
    <name>CIfsLibrary</name>
    <message>
        <source>IFS 库(*.ifs)|*.ifs||</source>
        <translation>IFS Libraries (*.ifs)|*.ifs||</translation>
    </message>
    <message>
        <source>第 %1 行含有空字符（NUL），这是二进制文件，不是 IFS 库。</source>
        <translation>Line %1 contains a null character (NUL): this is a binary file, not an IFS library.</translation>
    </message>
    <message>
        <source>条目多于 %1 个，超过了 IFS 库可以读取的上限。</source>
        <translation>More than %1 entries, beyond the limit of what an IFS library may hold.</translation>
    </message>
    <message>
        <source>第 %1 行的条目没有结尾的“}”，也没有别的完整的条目，这不是 IFS 库。</source>
        <translation>The entry on line %1 has no closing “}” and there is no other complete entry: this is not an IFS library.</translation>
    </message>
    <message>
        <source>三维 IFS（每个映射 12 个系数），本程序只画平面的 IFS。</source>
        <translation>A three-dimensional IFS (12 coefficients a map); this program draws only IFS in the plane.</translation>
    </message>
    <message>
        <source>第 %1 行的条目没有结尾的“}”。</source>
        <translation>The entry on line %1 has no closing “}”.</translation>
    </message>
    <message>
        <source>这个条目没有映射。</source>
        <translation>This entry has no maps.</translation>
    </message>
    <message>
        <source>第 %1 行的“%2”不是数字。</source>
        <translation>“%2” on line %1 is not a number.</translation>
    </message>
    <message>
        <source>第 %1 行有 %2 个数，每个映射应有 %3 个系数和可选的概率。</source>
        <translation>Line %1 has %2 numbers; a map has %3 coefficients and an optional probability.</translation>
    </message>
    <message>
        <source>无法读取“%1”：%2</source>
        <translation>Cannot read “%1”: %2</translation>
    </message>
    <message>
        <source>条目名称不能为空，也不能以空白开头或结尾。</source>
        <translation>An entry name must not be empty or begin or end with white space.</translation>
    </message>
    <message>
        <source>条目名称不能含有 {、}、;、换行或空字符。</source>
        <translation>An entry name must not contain {, }, ;, a line break or a null character.</translation>
    </message>
    <message>
        <source>条目名称“%1”含有“(3D)”：读取时它会被当作三维的 IFS，无法导入。</source>
        <translation>The entry name “%1” contains “(3D)”: it would be read as a three-dimensional IFS and could not be imported.</translation>
    </message>
</context>
<context>
    <name>CIfsLibraryDlg</name>
    <message>
        <source>选择 IFS：%1</source>
        <translation>Choose an IFS: %1</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1
（无法导入：%2）</source>
        <translation>%1
(cannot be imported: %2)</translation>
    </message>
    <message>
        <source>概率</source>
        <translation>Probability</translation>
    </message>
    <message>
        <source>%1 有 %2 个条目。选择一个条目，它的映射将成为页：</source>
        <translation>Entries in %1: %2. Choose one; its maps become the pages:</translation>
    </message>
</context>
<context>
    <name>CIfsPicture</name>
    <message>
        <source>内存不足，无法解压。</source>
        <translation>Not enough memory to decompress it.</translation>
    </message>
    <message>
        <source>解压后大于 %1 MB，超过了可以读取的上限。</source>
        <translation>Decompressed it is larger than %1 MB, beyond the limit of what can be read.</translation>
    </message>
    <message>
        <source>它的压缩数据已损坏。</source>
        <translation>Its compressed data is damaged.</translation>
    </message>
    <message>
        <source>它用了未知的压缩方法。</source>
        <translation>It uses an unknown compression method.</translation>
    </message>
    <message>
        <source>它的结构不完整。</source>
        <translation>Its structure is incomplete.</translation>
    </message>
    <message>
        <source>它的校验和不符，已经损坏。</source>
        <translation>Its checksum does not match: it is damaged.</translation>
    </message>
    <message>
        <source>无法打开文件 %1：%2</source>
        <translation>Cannot open the file %1: %2</translation>
    </message>
    <message>
        <source>文件“%1”不是 PNG 图片。</source>
        <translation>The file “%1” is not a PNG image.</translation>
    </message>
    <message>
        <source>PNG 图片“%1”已损坏：文件在图像数据之前就结束了。</source>
        <translation>The PNG image “%1” is damaged: the file ends before the image data.</translation>
    </message>
    <message>
        <source>PNG 图片“%1”已损坏，无法读取。</source>
        <translation>The PNG image “%1” is damaged and cannot be read.</translation>
    </message>
    <message>
        <source> IFS </source>
        <translation>IFS</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>settings</translation>
    </message>
    <message>
        <source>种子</source>
        <translation>seed</translation>
    </message>
    <message>
        <source>选择映射的方式</source>
        <translation>way of choosing maps</translation>
    </message>
    <message>
        <source>彩色选项</source>
        <translation>colour options</translation>
    </message>
    <message>
        <source>图片“%1”中的%2无法读取：%3</source>
        <translation>The %2 in the image “%1” cannot be read: %3</translation>
    </message>
    <message>
        <source>图片“%1”中没有 IFS：只有 Tamsel 导出的 PNG 图片带有它的页。</source>
        <translation>The image “%1” holds no IFS: only PNG images exported by Tamsel carry their pages.</translation>
    </message>
</context>
<context>
    <name>CIfsTextFile</name>
    <message>
        <source>文件类型(*.txt)|*.txt||</source>
        <translation>Text Files (*.txt)|*.txt||</translation>
    </message>
</context>
<context>
    <name>CInfoCommand</name>
    <message>
        <source>--info 需要一个 IFS文件 或 文档 参数（tamsel --help 显示用法）。</source>
        <translation>--info needs one IFS_FILE or DOCUMENT argument (tamsel --help shows the usage).</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>控制台</source>
        <translation>Console</translation>
    </message>
    <message>
        <source>增加页</source>
        <translation>Add Page</translation>
    </message>
    <message>
        <source>删除页</source>
        <translation>Delete Page</translation>
    </message>
    <message>
        <source>编辑页</source>
        <translation>Edit Page</translation>
    </message>
    <message>
        <source>显示效果</source>
        <translation>Show Effect</translation>
    </message>
    <message>
        <source>导出图片</source>
        <translation>Export Image</translation>
    </message>
    <message>
        <source>保存IFS</source>
        <translation>Save IFS</translation>
    </message>
    <message>
        <source>导入IFS</source>
        <translation>Import IFS</translation>
    </message>
    <message>
        <source>官网</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>在线帮助</source>
        <translation>Online Help</translation>
    </message>
    <message>
        <source>Tamsel基础版1.0</source>
        <translation>Tamsel Basic 1.0</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新建框架(&amp;F)</source>
        <translation>New &amp;Window</translation>
    </message>
    <message>
        <source>创建新框架</source>
        <translation>Open a new window with a new document</translation>
    </message>
    <message>
        <source>新建框架</source>
        <translation>New Window</translation>
    </message>
    <message>
        <source>新建(&amp;N)	Ctrl+N</source>
        <translation>&amp;New	Ctrl+N</translation>
    </message>
    <message>
        <source>创建新文档</source>
        <translation>Create a new document</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>打开(&amp;O)...	Ctrl+O</source>
        <translation>&amp;Open...	Ctrl+O</translation>
    </message>
    <message>
        <source>打开现有文档</source>
        <translation>Open an existing document</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存(&amp;S)	Ctrl+S</source>
        <translation>&amp;Save	Ctrl+S</translation>
    </message>
    <message>
        <source>保存活动文档</source>
        <translation>Save the active document</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另存为(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>用新名称保存活动文档</source>
        <translation>Save the active document with a new name</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>导出彩色图片(&amp;C)...</source>
        <translation>Export &amp;Colour Image...</translation>
    </message>
    <message>
        <source>把吸引子导出为按映射着色、按点的密度明暗的 PNG 图片</source>
        <translation>Export the attractor as a PNG image coloured by map and shaded by the density of its points</translation>
    </message>
    <message>
        <source>导出彩色图片</source>
        <translation>Export Colour Image</translation>
    </message>
    <message>
        <source>打印(&amp;P)...	Ctrl+P</source>
        <translation>&amp;Print...	Ctrl+P</translation>
    </message>
    <message>
        <source>打印活动文档</source>
        <translation>Print the active document</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>打印预览(&amp;V)</source>
        <translation>Print Pre&amp;view...</translation>
    </message>
    <message>
        <source>显示整页</source>
        <translation>Display full pages</translation>
    </message>
    <message>
        <source>打印预览</source>
        <translation>Print Preview</translation>
    </message>
    <message>
        <source>打印设置(&amp;R)...</source>
        <translation>P&amp;rint Setup...</translation>
    </message>
    <message>
        <source>更改打印机选项和打印选项</source>
        <translation>Change the printer and the printing options</translation>
    </message>
    <message>
        <source>打印设置</source>
        <translation>Print Setup</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>退出应用程序；提示保存文档</source>
        <translation>Quit the application; asks to save the documents</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>C&amp;lose</translation>
    </message>
    <message>
        <source>关闭活动文档</source>
        <translation>Close the active document</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>撤消(&amp;U)	Ctrl+Z</source>
        <translation>&amp;Undo	Ctrl+Z</translation>
    </message>
    <message>
        <source>撤消上一操作</source>
        <translation>Undo the last action</translation>
    </message>
    <message>
        <source>撤消</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做(&amp;R)	Ctrl+Y</source>
        <translation>&amp;Redo	Ctrl+Y</translation>
    </message>
    <message>
        <source>重做上次撤消的操作</source>
        <translation>Redo the action last undone</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>剪切(&amp;T)	Ctrl+X</source>
        <translation>Cu&amp;t	Ctrl+X</translation>
    </message>
    <message>
        <source>剪切所选内容，将其放入剪贴板</source>
        <translation>Cut the selection and put it on the clipboard</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>复制(&amp;C)	Ctrl+C</source>
        <translation>&amp;Copy	Ctrl+C</translation>
    </message>
    <message>
        <source>复制所选内容，将其放入剪贴板</source>
        <translation>Copy the selection and put it on the clipboard</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)	Ctrl+V</source>
        <translation>&amp;Paste	Ctrl+V</translation>
    </message>
    <message>
        <source>插入剪贴板内容</source>
        <translation>Insert the contents of the clipboard</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>按概率选择映射(&amp;M)</source>
        <translation>Choose &amp;Maps by Probability</translation>
    </message>
    <message>
        <source>绘图时按各页的概率选择映射；不选时每个映射机会相同，只画前 %1 页</source>
        <translation>Choose the maps by the pages' probabilities when drawing; otherwise every map has the same chance and only the first %1 pages are drawn</translation>
    </message>
    <message>
        <source>按概率选择映射</source>
        <translation>Choose Maps by Probability</translation>
    </message>
    <message>
        <source>按面积分配概率(&amp;A)</source>
        <translation>Probabilities by &amp;Area</translation>
    </message>
    <message>
        <source>把每一页的概率设为与它的面积 |ad − bc| 成正比</source>
        <translation>Set each page's probability in proportion to its area |ad − bc|</translation>
    </message>
    <message>
        <source>按面积分配概率</source>
        <translation>Probabilities by Area</translation>
    </message>
    <message>
        <source>视图(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>工具栏(&amp;T)</source>
        <translation>&amp;Toolbar</translation>
    </message>
    <message>
        <source>显示或隐藏工具栏</source>
        <translation>Show or hide the toolbar</translation>
    </message>
    <message>
        <source>切换工具栏</source>
        <translation>Toggle Toolbar</translation>
    </message>
    <message>
        <source>状态栏(&amp;S)</source>
        <translation>&amp;Status Bar</translation>
    </message>
    <message>
        <source>显示或隐藏状态栏</source>
        <translation>Show or hide the status bar</translation>
    </message>
    <message>
        <source>切换状态栏</source>
        <translation>Toggle Status Bar</translation>
    </message>
    <message>
        <source>彩色预览(&amp;C)</source>
        <translation>&amp;Colour Preview</translation>
    </message>
    <message>
        <source>在页框后面显示按导出彩色图片的选择着色的吸引子</source>
        <translation>Show the attractor behind the page frames, coloured as chosen for Export Colour Image</translation>
    </message>
    <message>
        <source>彩色预览</source>
        <translation>Colour Preview</translation>
    </message>
    <message>
        <source>IFS 信息(&amp;I)...</source>
        <translation>&amp;IFS Information...</translation>
    </message>
    <message>
        <source>显示各页的行列式、压缩比和不动点，以及吸引子的维数</source>
        <translation>Show each page's determinant, contraction ratio and fixed point, and the attractor's dimension</translation>
    </message>
    <message>
        <source>IFS 信息</source>
        <translation>IFS Information</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>关于 Tamsel(&amp;A)...</source>
        <translation>&amp;About Tamsel...</translation>
    </message>
    <message>
        <source>显示程序信息、版本号和版权信息</source>
        <translation>Display the program information, version number and copyright</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>设置(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>图片设置</source>
        <translation>&amp;Image Settings...</translation>
    </message>
    <message>
        <source>语言 / Language(&amp;L)</source>
        <translation>&amp;Language / 语言</translation>
    </message>
    <message>
        <source>下次启动时生效</source>
        <translation>Takes effect at the next start</translation>
    </message>
    <message>
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>最近的文件</source>
        <translation>Recent Files</translation>
    </message>
    <message>
        <source>打开此文档</source>
        <translation>Open this document</translation>
    </message>
    <message>
        <source>下次启动 Tamsel 时，界面将使用英文。</source>
        <translation>Tamsel will appear in English the next time it starts.</translation>
    </message>
    <message>
        <source>下次启动 Tamsel 时，界面将使用中文。</source>
        <translation>Tamsel will appear in Chinese the next time it starts.</translation>
    </message>
    <message>
        <source>导出火焰(&amp;L)...</source>
        <translation>Export F&amp;lame...</translation>
    </message>
    <message>
        <source>把画图用的页导出为 flam3 及同类程序读取的火焰文件</source>
        <translation>Export the drawn pages as a flame file that flam3 and programs of its family read</translation>
    </message>
    <message>
        <source>导出火焰</source>
        <translation>Export Flame</translation>
    </message>
    <message>
        <source>导出页框(SVG/PDF)...</source>
        <translation>Export Frames (SVG/PDF)...</translation>
    </message>
    <message>
        <source>把画布上的页框、网格与坐标轴导出为 SVG 或 PDF 矢量图</source>
        <translation>Export the canvas's frames, grid and axes as an SVG or PDF vector picture</translation>
    </message>
    <message>
        <source>导出页框</source>
        <translation>Export Frames</translation>
    </message>
</context>
<context>
    <name>COutputSet</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>背景颜色：</source>
        <translation>Background:</translation>
    </message>
    <message>
        <source>画笔颜色：</source>
        <translation>Pen:</translation>
    </message>
    <message>
        <source>导出图片宽度：</source>
        <translation>Export width:</translation>
    </message>
    <message>
        <source>导出图片高度：</source>
        <translation>Export height:</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>页边距：</source>
        <translation>Margins:</translation>
    </message>
    <message>
        <source>设置背景颜色</source>
        <translation>Background...</translation>
    </message>
    <message>
        <source>设置画笔颜色</source>
        <translation>Pen...</translation>
    </message>
    <message>
        <source>纸张颜色：</source>
        <translation>Paper:</translation>
    </message>
    <message>
        <source>设置纸张颜色</source>
        <translation>Paper...</translation>
    </message>
    <message>
        <source>默认值</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>画布放缩：</source>
        <translation>Canvas zoom:</translation>
    </message>
    <message>
        <source>描点密度：</source>
        <translation>Point density:</translation>
    </message>
    <message>
        <source>图片放缩：</source>
        <translation>Image zoom:</translation>
    </message>
    <message>
        <source>图片设置</source>
        <translation>Image Settings</translation>
    </message>
</context>
<context>
    <name>CPageEditorDlg</name>
    <message>
        <source>修改</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>选择页面</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>X平移</source>
        <translation>Move X</translation>
    </message>
    <message>
        <source>Y平移</source>
        <translation>Move Y</translation>
    </message>
    <message>
        <source>X旋转</source>
        <translation>Rotate X</translation>
    </message>
    <message>
        <source>X拉伸</source>
        <translation>Scale X</translation>
    </message>
    <message>
        <source>Y拉伸</source>
        <translation>Scale Y</translation>
    </message>
    <message>
        <source>Y剪切</source>
        <translation>Shear Y</translation>
    </message>
    <message>
        <source>概率</source>
        <translation>Probability</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>IFS码</source>
        <translation>IFS code</translation>
    </message>
    <message>
        <source>TRS变换</source>
        <translation>TRS transform</translation>
    </message>
    <message>
        <source>编辑页</source>
        <translation>Page Editor</translation>
    </message>
</context>
<context>
    <name>CPictureLimits</name>
    <message>
        <source>%1×%2 像素</source>
        <translation>%1×%2 pixels</translation>
    </message>
    <message>
        <source>无法导出图片：图片尺寸 %1超过了每边最多 %2 像素的上限。</source>
        <translation>Cannot export the image: its size of %1 is beyond the limit of %2 pixels a side.</translation>
    </message>
    <message>
        <source>无法导出图片：图片宽 %1 像素，每行要 %2 字节，超过了绘图表面每行最多 %3 字节的上限（宽度最多 %4 像素）。</source>
        <translation>Cannot export the image: it is %1 pixels wide, which needs %2 bytes a row, beyond the drawing surface's limit of %3 bytes a row (a width of at most %4 pixels).</translation>
    </message>
    <message>
        <source>无法导出图片：%1的 BMP 文件要 %2 字节，超过了 BMP 格式 %3 字节（4 GiB）的上限。%4</source>
        <translation>Cannot export the image: a BMP file of %1 needs %2 bytes, beyond the BMP format's limit of %3 bytes (4 GiB). %4</translation>
    </message>
    <message>
        <source>请减小图片尺寸，或改用 .png 格式。</source>
        <translation>Make the image smaller, or use the .png format.</translation>
    </message>
    <message>
        <source>请在“图片设置”中减小导出图片的宽度、高度或页边距。</source>
        <translation>Reduce the export width, height or margins in “Image Settings”.</translation>
    </message>
    <message>
        <source>无法导出图片：PNG 图片每边最多 %1 像素，这张图片是 %2。</source>
        <translation>Cannot export the image: a PNG image has at most %1 pixels a side, and this one is %2.</translation>
    </message>
    <message>
        <source>无法导出图片：JPEG 图片每边最多 %1 像素，这张图片是 %2。</source>
        <translation>Cannot export the image: a JPEG image has at most %1 pixels a side, and this one is %2.</translation>
    </message>
</context>
<context>
    <name>CPrintJob</name>
    <message>
        <source>未能启动打印作业。</source>
        <translation>The print job could not be started.</translation>
    </message>
    <message>
        <source>已发送到打印机，正在等待打印完成……</source>
        <translation>Sent to the printer, waiting for the printing to finish...</translation>
    </message>
    <message>
        <source>已取消打印作业。</source>
        <translation>The print job was cancelled.</translation>
    </message>
    <message>
        <source>未能取消打印作业：%1</source>
        <translation>The print job could not be cancelled: %1</translation>
    </message>
    <message>
        <source>打印作业已被打印服务取消或中止。</source>
        <translation>The print service cancelled or aborted the print job.</translation>
    </message>
    <message>
        <source>正在生成页面……</source>
        <translation>Making the page...</translation>
    </message>
</context>
<context>
    <name>CPrintPreviewDlg</name>
    <message>
        <source>打印预览</source>
        <translation>Print Preview</translation>
    </message>
    <message>
        <source>打印(&amp;P)...</source>
        <translation>&amp;Print...</translation>
    </message>
    <message>
        <source>下一页(&amp;N)</source>
        <translation>&amp;Next Page</translation>
    </message>
    <message>
        <source>上一页(&amp;V)</source>
        <translation>Pre&amp;vious Page</translation>
    </message>
    <message>
        <source>放大(&amp;I)</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>缩小(&amp;O)</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>一页(&amp;O)</source>
        <translation>On&amp;e Page</translation>
    </message>
    <message>
        <source>两页(&amp;T)</source>
        <translation>&amp;Two Pages</translation>
    </message>
</context>
<context>
    <name>CPrinterDefaults</name>
    <message>
        <source>没有可用的打印机。</source>
        <translation>No printer is available.</translation>
    </message>
    <message>
        <source>找不到打印机“%1”。</source>
        <translation>The printer "%1" cannot be found.</translation>
    </message>
</context>
<context>
    <name>CPrintingDlg</name>
    <message>
        <source>正在打印</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>在打印机 %1 上</source>
        <translation>on the printer %1</translation>
    </message>
    <message>
        <source>端口：%1</source>
        <translation>Port: %1</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>第 %1 页</source>
        <translation>Page %1</translation>
    </message>
</context>
<context>
    <name>CQtUiServices</name>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>打印设置</source>
        <translation>Print Setup</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CStdioFile</name>
    <message>
        <source>无法打开文件 %1：%2</source>
        <translation>Cannot open the file %1: %2</translation>
    </message>
</context>
<context>
    <name>CTSCtrl</name>
    <message>
        <source>请输入一个不小于 0 的有限数。</source>
        <translation>Enter a finite number that is 0 or greater.</translation>
    </message>
</context>
<context>
    <name>CTamselApp</name>
    <message>
        <source>“%1”是 IFS 库，不能直接打印：请在窗口中打开它，选择一个条目后再打印。</source>
        <translation>"%1" is an IFS library and cannot be printed as it is: open it in the window, choose an entry and then print.</translation>
    </message>
</context>
<context>
    <name>CTamselDoc</name>
    <message>
        <source>无标题</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>%1本文档使用默认设置。</source>
        <translation>%1 This document uses the default settings.</translation>
    </message>
    <message>
        <source>删除失败，原因是未选中任何页，无法删除。</source>
        <translation>Nothing was deleted: no page is selected.</translation>
    </message>
    <message>
        <source>无法打开文档“%1”：%2</source>
        <translation>Cannot open the document “%1”: %2</translation>
    </message>
    <message>
        <source>无法保存文档“%1”：%2</source>
        <translation>Cannot save the document “%1”: %2</translation>
    </message>
    <message>
        <source>是否保存对 %1 的更改?</source>
        <translation>Save changes to %1?</translation>
    </message>
    <message>
        <source>带 IFS 的 PNG 图片(*.png)|*.png||</source>
        <translation>PNG Images with an IFS (*.png)|*.png||</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>IFS 库“%1”中没有条目“%2”。它的条目有：%3</source>
        <translation>The IFS library “%1” has no entry “%2”. Its entries are: %3</translation>
    </message>
    <message>
        <source>“%1”是 IFS 库，请用 --entry 选择其中一个条目。它的条目有：%2</source>
        <translation>“%1” is an IFS library: choose one of its entries with --entry. Its entries are: %2</translation>
    </message>
    <message>
        <source>无法导入 IFS 库“%1”的条目“%2”：%3</source>
        <translation>Cannot import the entry “%2” of the IFS library “%1”: %3</translation>
    </message>
    <message>
        <source>无法导入火焰文件“%1”：%2</source>
        <translation>Cannot import the flame file "%1": %2</translation>
    </message>
</context>
<context>
    <name>CTamselView</name>
    <message>
        <source>文件类型(*.bmp)|*.bmp||</source>
        <translation>Bitmap Image (*.bmp)|*.bmp||</translation>
    </message>
    <message>
        <source>PNG 图片(*.png)|*.png||</source>
        <translation>PNG Image (*.png)|*.png||</translation>
    </message>
    <message>
        <source>成功导出图片。</source>
        <translation>The image was exported.</translation>
    </message>
    <message>
        <source>成功导出火焰。</source>
        <translation>The flame was exported.</translation>
    </message>
    <message>
        <source>SVG 矢量图(*.svg)|*.svg|PDF 文档(*.pdf)|*.pdf||</source>
        <translation>SVG picture (*.svg)|*.svg|PDF document (*.pdf)|*.pdf||</translation>
    </message>
    <message>
        <source>无法绘制画布的页框。</source>
        <translation>The canvas's frames could not be drawn.</translation>
    </message>
</context>
<context>
    <name>CommandLineOptions</name>
    <message>
        <source>%1 后面缺少值。</source>
        <translation>Missing value after %1.</translation>
    </message>
    <message>
        <source>%1 不带值。</source>
        <translation>%1 takes no value.</translation>
    </message>
    <message>
        <source>命令行有误。</source>
        <translation>The command line is wrong.</translation>
    </message>
    <message>
        <source>（tamsel --help 显示用法）</source>
        <translation> (tamsel --help shows the usage)</translation>
    </message>
    <message>
        <source>未知的选项 %1。</source>
        <translation>Unknown option %1.</translation>
    </message>
    <message>
        <source>--language 需要 zh_CN 或 en，而不是“%1”。</source>
        <translation>--language needs zh_CN or en, not "%1".</translation>
    </message>
    <message>
        <source>无法写入标准输出：%1。</source>
        <translation>Cannot write to standard output: %1.</translation>
    </message>
    <message>
        <source>--threads 需要 1 到 %1 之间的整数，而不是“%2”。</source>
        <translation>--threads needs a whole number from 1 to %1, not "%2".</translation>
    </message>
</context>
<context>
    <name>ExportWithProgress</name>
    <message>
        <source>正在导出图片</source>
        <translation>Exporting the image</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FileChoice</name>
    <message>
        <source>全部支持的文件(%1)|%1|</source>
        <translation>All Supported Files (%1)|%1|</translation>
    </message>
</context>
<context>
    <name>FileReading</name>
    <message>
        <source>文件大于 %1 MB，超过了可以读取的上限。</source>
        <translation>The file is larger than %1 MB, beyond the limit of what can be read.</translation>
    </message>
    <message>
        <source>这不是一个普通文件。</source>
        <translation>This is not a regular file.</translation>
    </message>
    <message>
        <source>读取时出错：%1。</source>
        <translation>Error while reading: %1.</translation>
    </message>
</context>
<context>
    <name>QPrintDialog</name>
    <message>
        <source>Print To File ...</source>
        <translation>Print To File ...</translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>磁盘空间不足</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>文件超过了系统允许的大小</source>
        <translation>The file is larger than the system allows</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>No such file or folder</translation>
    </message>
    <message>
        <source>路径中有一部分不是文件夹</source>
        <translation>A part of the path is not a folder</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>This is a folder</translation>
    </message>
    <message>
        <source>没有访问权限</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>The file system is read-only</translation>
    </message>
    <message>
        <source>输入/输出错误</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>The file name is too long</translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>Not enough memory</translation>
    </message>
    <message>
        <source>系统错误 %1</source>
        <translation>System error %1</translation>
    </message>
    <message>
        <source>%1。</source>
        <translation>%1.</translation>
    </message>
</context>
</TS>