# What a picture box should show, for the end-to-end checks of both programs. Source it.
#   expectedBox FILE INDEX OUT   image INDEX of the sample FILE as the box places it
#   difference A B               normalised root-mean-square difference (0 same .. 1)

# Image $2 of the sample file $1 drawn the way the box places it: at natural size and
# centred when it fits the 70 x 54 inside, otherwise reduced by one factor and centred;
# over white. ImageMagick takes the two colours of a 1-bit PCX the other way round from
# the format's black for 0 and white for 1: those it draws negated.
expectedBox() {
    local file=$1 index=$2 out=$3 size negate=() w h x y sw sh
    [ "$(identify -format '%m %z' "$file[0]")" = "PCX 1" ] && negate=(-negate)
    size=$(identify -format '%w %h\n' "$file" | sed -n "$((index + 1))p")
    read -r w h <<<"$size"
    read -r x y sw sh <<<"$(awk -v w="$w" -v h="$h" 'BEGIN {
        cw = 70; ch = 54; dw = w < cw ? w : cw; dh = h < ch ? h : ch
        x = int((cw - dw) / 2); y = int((ch - dh) / 2); sw = w; sh = h
        if (w > cw || h > ch) {
            s = dw / w < dh / h ? dw / w : dh / h; sw = int(w * s); sh = int(h * s)
            x += int((dw - sw) / 2); y += int((dh - sh) / 2)
        }
        print x, y, sw, sh }')"
    convert-im6.q16 "$file[$index]" "${negate[@]}" -background white -alpha remove -alpha off -resize "${sw}x${sh}!" \
        -background white -gravity NorthWest -extent "70x54-$x-$y" "$out"
}

# Normalised root-mean-square difference of two pictures (0 same .. 1).
difference() {
    compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p'
}
