#!/usr/bin/env bash
# Draws the wizard's pictures, prompt icons and prompt skin, and writes its licence and readme texts.
# The results are committed: wizard/windows/pictures/*, wizard/windows/licence.txt, readme.txt.
# ImageMagick draws every picture as raw RGBA; Python's standard library encodes the files, so the
# output does not depend on ImageMagick's PNG writer and carries no time stamps.
# Needs: imagemagick, python3, fonts-arphic-uming (Chinese words), fonts-dejavu-core (the logo).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/wizard/windows/pictures"
texts="$root/wizard/windows"
cjk=/usr/share/fonts/truetype/arphic/uming.ttc
latin=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
for f in "$cjk" "$latin"; do
  [ -f "$f" ] || { echo "missing font $f" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# raw NAME: writes the image of the preceding convert arguments as $work/NAME.rgba.
raw() {
  local name=$1; shift
  convert "$@" -depth 8 "RGBA:$work/$name.rgba"
}

# --- Backgrounds: 595 x 330, a panel with rounded corners, a lighter band along the bottom and a soft
# shadow on the right and bottom; the panel covers 0..586 x 0..321, the shadow fills the margin.
panel_w=586; panel_h=321; band_top=268
background() {
  local name=$1 top=$2 bottom=$3 band=$4 ink=$5; shift 5
  convert -size 595x330 xc:none -fill 'rgba(0,0,0,0.5)' \
    -draw "roundrectangle 5,6 $((panel_w + 4)),$((panel_h + 5)) 16,16" -blur 0x3 "$work/shadow.png"
  convert -size 595x330 "gradient:$top-$bottom" \
    -fill "$band" -draw "rectangle 0,$band_top 595,330" \
    -fill 'rgba(255,255,255,0.35)' -draw "rectangle 0,$band_top 595,$((band_top + 1))" \
    \( -size 595x330 xc:none -fill white -draw "roundrectangle 0,0 $panel_w,$panel_h 14,14" \) \
    -compose DstIn -composite "$work/panel.png"
  convert "$work/panel.png" \
    -font "$latin" -pointsize 22 -fill "$ink" -gravity NorthWest -annotate +22+16 'Morvane' \
    -fill "$ink" -draw "rectangle 22,44 134,45" \
    "$@" "$work/panel_text.png"
  raw "$name" "$work/panel_text.png" "$work/shadow.png" -compose DstOver -composite
}
background background_red '#d63a3f' '#a81d23' '#e06a6d' white \
  -font "$latin" -pointsize 40 -fill white -gravity North -annotate +0+96 'MorvaneTollavin' \
  -font "$cjk" -pointsize 20 -fill 'rgba(255,255,255,0.9)' -stroke 'rgba(255,255,255,0.9)' -strokewidth 0.4 \
  -gravity North -annotate +0+164 '商场、会场、店面购物抽奖，轻松上手的抽奖软件'
background background_yellow '#f6c944' '#e3a51c' '#f8dc86' '#7a4a00'

# --- Close cross: 120 x 120, a white cross with rounded arms on a transparent square.
raw close -size 120x120 xc:none -fill none -stroke white -strokewidth 14 \
  -draw 'stroke-linecap round line 34,34 86,86 line 86,34 34,86'

# --- Buttons: the word in white on a rounded translucent plate, three states.
# button NAME WIDTH HEIGHT WORD POINTSIZE
button() {
  local name=$1 w=$2 h=$3 word=$4 size=$5
  local state plate edge ink
  for state in normal highlighted dimmed; do
    case $state in
      normal)      plate='rgba(255,255,255,0.30)'; edge='rgba(255,255,255,0.85)'; ink=white ;;
      highlighted) plate='rgba(226,70,70,0.85)';   edge='rgba(255,200,200,0.95)'; ink=white ;;
      dimmed)      plate='rgba(40,40,40,0.55)';    edge='rgba(90,90,90,0.8)';     ink='#9a9a9a' ;;
    esac
    raw "${name}_$state" -size "${w}x${h}" xc:none -fill "$plate" -stroke "$edge" -strokewidth 1.5 \
      -draw "roundrectangle 2,2 $((w - 3)),$((h - 3)) 9,9" \
      -font "$cjk" -pointsize "$size" -fill "$ink" -stroke "$ink" -strokewidth 0.5 -gravity center \
      -annotate +0+0 "$word"
  done
}
button button_start 140 41 '开始安装' 20
button button_next 107 40 '下一步' 18
button button_back 107 40 '上一步' 18
button button_quit 108 40 '取消' 18
button button_browse 106 40 '浏览' 18
raw button_finish -size 107x40 xc:none -fill 'rgba(250,246,240,0.92)' -stroke 'rgba(255,255,255,1)' \
  -strokewidth 1.5 -draw 'roundrectangle 2,2 104,37 9,9' \
  -font "$cjk" -pointsize 18 -fill '#e9a3a3' -stroke '#e9a3a3' -strokewidth 0.5 -gravity center \
  -annotate +0+0 '完成'

# --- Progress bar: grey translucent track with a thin border; green striped fill, bright right end.
raw progress_track -size 45x25 xc:none -fill 'rgba(120,120,120,0.45)' -stroke 'rgba(210,210,210,0.9)' \
  -strokewidth 1 -draw 'roundrectangle 0.5,0.5 44.5,24.5 4,4'
cp "$work/progress_track.rgba" "$work/contact_box.rgba"
convert -size 251x19 'gradient:#6fdc5a-#2f9e2a' "$work/fill_base.png"
convert -size 251x19 xc:none -stroke 'rgba(255,255,255,0.22)' -strokewidth 5 \
  -draw "$(for x in $(seq -20 14 260); do printf 'line %d,19 %d,0 ' "$x" $((x + 12)); done)" \
  "$work/fill_stripes.png"
convert -size 19x251 'gradient:rgba(255,255,255,0)-rgba(235,255,220,0.95)' -rotate -90 \
  -crop 40x19+211+0 +repage "$work/fill_end.png"
raw progress_fill "$work/fill_base.png" "$work/fill_stripes.png" -compose Over -composite \
  "$work/fill_end.png" -geometry +211+0 -compose Over -composite

# --- Contact badge: 80 x 23, an online-status badge (a green figure and the words 在线交谈).
raw contact_badge -size 80x23 xc:none -fill '#f4f8fc' -stroke '#8fb4d8' -strokewidth 1 \
  -draw 'roundrectangle 0.5,0.5 79.5,22.5 5,5' \
  -fill '#3cb043' -stroke '#2a8a31' -draw 'circle 11,8 11,4' -draw 'ellipse 11,17 6,4 180,360' \
  -font "$cjk" -pointsize 13 -fill '#1d4f86' -stroke none -gravity West -annotate +22+0 '在线交谈'

# --- Prompt icon (96 x 96) and message icon (16 x 16): a blue disc with a white question mark, a
# yellow disc with a dark exclamation mark.
raw prompt_icon -size 96x96 xc:none -fill '#2f7fd8' -stroke '#1c5ea8' -strokewidth 3 \
  -draw 'circle 48,48 48,5' -font "$latin" -pointsize 62 -fill white -stroke none -gravity center \
  -annotate +0+2 '?'
raw message_icon -size 16x16 xc:none -fill '#f2b91c' -stroke '#a87a00' -strokewidth 1 \
  -draw 'circle 7.5,7.5 7.5,0.5' -font "$latin" -pointsize 12 -fill '#3a2a00' -stroke none \
  -gravity center -annotate +0+0 '!'

# --- Prompt skin frame: 387 x 291, a white box with a red title strip and a thin border.
raw prompt_frame -size 387x291 xc:none -fill '#ffffff' -stroke '#b8262b' -strokewidth 2 \
  -draw 'roundrectangle 1,1 385,289 8,8' -fill '#c62a2f' -stroke none \
  -draw 'roundrectangle 2,2 384,40 7,7' -draw 'rectangle 2,30 384,40'

python3 - "$work" "$out" "$texts" <<'PYTHON'
import os, struct, sys, zlib

work, out, texts = sys.argv[1:4]

def rgba(name, w, h):
    with open(os.path.join(work, name + ".rgba"), "rb") as f:
        data = f.read()
    assert len(data) == w * h * 4, (name, len(data))
    return data

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

def png(data, w, h, padding=0):
    # Filter 0 or 1 (sub) per row, whichever gives the smaller sum of absolute values.
    stride = w * 4
    rows = []
    for y in range(h):
        row = data[y * stride:(y + 1) * stride]
        sub = bytes((row[i] - (row[i - 4] if i >= 4 else 0)) & 0xFF for i in range(stride))
        score = lambda r: sum(b if b < 128 else 256 - b for b in r)
        rows.append(b"\x01" + sub if score(sub) < score(row) else b"\x00" + row)
    body = chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    body += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    if padding:
        # An ancillary private chunk ("paDd") of zero bytes brings the file to its fixed size.
        assert padding >= 12, padding
        body += chunk(b"paDd", bytes(padding - 12))
    return b"\x89PNG\r\n\x1a\n" + body + chunk(b"IEND", b"")

def write(path, data, size=None):
    if size is not None:
        assert len(data) == size, (path, len(data), size)
    with open(path, "wb") as f:
        f.write(data)

def picture(name, w, h, size=None):
    data = png(rgba(name, w, h), w, h)
    if size is not None:
        data = png(rgba(name, w, h), w, h, size - len(data))
    write(os.path.join(out, name + ".png"), data, size)

for name in ("background_red", "background_yellow"):
    picture(name, 595, 330)
picture("close", 120, 120)
for name, w, h in (("button_start", 140, 41), ("button_next", 107, 40), ("button_back", 107, 40),
                   ("button_quit", 108, 40), ("button_browse", 106, 40)):
    for state in ("normal", "highlighted", "dimmed"):
        picture(f"{name}_{state}", w, h)
picture("button_finish", 107, 40)
picture("progress_track", 45, 25)
picture("progress_fill", 251, 19)
picture("contact_box", 45, 25)
picture("contact_badge", 80, 23, 5647)

def icon(name, size, total):
    # One 32-bit image in BMP form: BITMAPINFOHEADER (height doubled), BGRA rows bottom-up, then the
    # AND mask (rows of 32-bit multiples), all clear since the alpha channel carries the shape.
    data = rgba(name, size, size)
    pixels = bytearray()
    for y in reversed(range(size)):
        for i in range(y * size * 4, (y + 1) * size * 4, 4):
            pixels += bytes((data[i + 2], data[i + 1], data[i], data[i + 3]))
    pixels = bytes(pixels)
    mask = bytes(((size + 31) // 32 * 4) * size)
    image = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image += pixels + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), 6 + 16)
    write(os.path.join(out, name + ".ico"), header + entry + image, total)

icon("prompt_icon", 96, 38078)
icon("message_icon", 16, 1150)

# Prompt skin, the kit's container: "SKN1", settings length, GBK settings text (key=value lines,
# CR LF), PNG length, the 387 x 291 frame picture, zero padding to the fixed size.
settings = "\r\n".join(("title_height=40", "title_colour=FFFFFF", "text_colour=000000", "button_colour=C62A2F",
                         "button_text_colour=FFFFFF")).encode("gbk")
frame = png(rgba("prompt_frame", 387, 291), 387, 291)
skin = b"SKN1" + struct.pack("<I", len(settings)) + settings + struct.pack("<I", len(frame)) + frame
assert len(skin) <= 4263, len(skin)
write(os.path.join(out, "prompt_skin.bin"), skin + bytes(4263 - len(skin)), 4263)

def text(name, lines, size, count):
    assert len(lines) == count, (name, len(lines))
    data = "\r\n".join(lines).encode("gbk")
    write(os.path.join(texts, name), data, size)

licence = [
    "用户许可协议",
    "",
    "一、软件使用协议",
    "本《软件使用协议》（以下简称“本协议”）是您（个人或单一机构团体）与Morvane软件有限公司（以下简称“本公司”）之间"
    "关于复制、下载、安装及使用MorvaneTollavin抽奖软件（以下简称“本软件”）及其所附说明文档、图片、音乐等全部资料的"
    "法律协议。请您在复制、下载、安装或使用本软件之前仔细阅读本协议的全部内容。您一旦复制、下载、安装或以其他任何方式"
    "使用本软件及其文档，即表示您同意接受本协议各项条款的约束；如您不同意本协议的条款，请不要复制、下载、安装或使用"
    "本软件，并请立即删除已经取得的全部副本。本协议同样适用于本公司日后为本软件提供的任何更新、补丁和附加组件。"
    "本软件的使用许可仅授予您本人或您所在的机构，您不得出租、出借、转让或以其他方式向第三方提供本软件。",
    "  ",
    "二、软件产品保护条款",
    "  1）本软件及其文档的著作权、商标权及其他一切知识产权均归本公司所有，受中华人民共和国著作权法、商标法以及"
    "有关国际版权公约的保护；本协议并不向您转让上述任何权利。",
    "  2）您只能以合法的方式、为合法的目的使用本软件，不得利用本软件从事任何违反国家法律法规、扰乱社会秩序或损害"
    "他人合法权益的活动，也不得用于任何形式的赌博类活动，由此产生的一切后果由您自行承担。",
    "  3）您不得对本软件进行修改、翻译、改编、反向工程、反编译或反汇编，不得删除本软件中的版权标识，也不得以任何"
    "方式试图取得本软件的源代码。",
    "  4）本软件按其现有状态提供，本公司不作任何明示或暗示的担保，包括但不限于适销性、适用于特定用途以及不侵犯"
    "第三方权利的担保；您应自行判断本软件是否满足您的需要。",
    "  5）使用本软件的风险完全由您自行承担，对因使用或无法使用本软件而造成的任何直接、间接、附带或衍生的损失，"
    "本公司均不承担责任。",
    "\u30006）您一旦安装、复制或使用本软件，即视为您已阅读、理解并接受本协议的全部条款；"
    "如您代表某一机构接受本协议，则表示您已获得该机构的充分授权。",
    "  7）如您违反本协议的任何条款，本公司有权随时终止您的使用许可，届时您必须立即停止使用并销毁本软件的全部副本；"
    "本协议终止后，其中关于知识产权和责任限制的约定继续有效。",
    "三、因本协议引起的或与本协议有关的一切争议，均适用中华人民共和国法律；双方应首先友好协商解决，协商不成时，由本公司所在地人民法院管辖。",
    "四、本公司对本协议拥有最终解释权，并有权根据需要随时修改本协议的条款，修改后的协议在本公司网站公布7日后即代替原来的协议，"
    "恕不另行通知；您如不接受修改后的条款，请立即停止使用本软件，继续使用即视为您接受修改后的协议。"
    "本协议的条款如与法律规定相抵触，以法律规定为准，其余条款仍然有效。",
    "",
    "Morvane软件有限公司",
    "2016.07.08",
]
text("licence.txt", licence, 2253, 18)

readme = [
    "自述文件",
    "软件介绍：",
    "MorvaneTollavin是一款界面美观、运行稳定、操作简单的抽奖软件，无需专业知识即可快速上手。",
    "背景图片、背景音乐和奖项内容都可以按活动主题自由设置和更换。",
    "适用于商场促销、会场入场、品牌店面购物、年会晚会、开业庆典等各种抽奖场合。",
    "中奖结果即时保存，支持用遥控器或翻页笔远程控制抽奖，主持人无需守在电脑旁。",
    "软件功能：",
    "界面布局：标题、奖项、名单区域可以用鼠标任意拖放调整位置和大小。",
    "自由排版：字体、颜色、大小均可自行设置，所见即所得。",
    "背景音乐：抽奖过程与中奖时分别播放不同音乐，营造现场气氛。",
    "中奖结果：自动保存中奖名单，可随时查看并导出为文本文件。",
    "开始停止：一键开始，一键停止，操作简单，现场不易出错。",
    "中奖显示区：集中醒目地显示本轮全部中奖人员。",
    "快捷键设置：常用操作都可以设置为快捷键。",
]
text("readme.txt", readme, 717, 14)
PYTHON
echo "pictures and texts written to $out and $texts"
