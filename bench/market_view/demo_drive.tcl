# Drives a running Kovra Auction Radar (started by scripts/run.sh on the same X display) as a newcomer
# would: types two letters into the item search with real key events, clicks the first hit and the add
# button, waits for the market and prints what the panel shows. Key events need a keyboard map with the
# letters typed (Cyrillic: setxkbmap ru). It talks to the program through Tk's send, which only a build
# configured with -DKR_KEEP_TK_SEND=ON keeps.
#
#   DISPLAY=:79 setxkbmap ru && DISPLAY=:79 wish demo_drive.tcl Cyrillic_a Cyrillic_ve
wm withdraw .
set app tk
set bar .main.side.upper.canvas.bar
proc remote {args} { global app; send $app $args }
proc click {w x y} {
  remote event generate $w <Enter> -x $x -y $y
  remote event generate $w <ButtonPress-1> -x $x -y $y
  remote event generate $w <ButtonRelease-1> -x $x -y $y
  remote update
}
remote focus -force $bar.search_entry
after 300
remote update
foreach keysym $argv {
  remote event generate $bar.search_entry <KeyPress> -keysym $keysym
  remote event generate $bar.search_entry <KeyRelease> -keysym $keysym
  remote update
}
puts "typed: [remote $bar.search_entry get]"
puts "hits: [remote $bar.search_list get 0 end]"
set box [remote $bar.search_list bbox 0]
click $bar.search_list [expr {[lindex $box 0] + 20}] [expr {[lindex $box 1] + 4}]
click $bar.add 40 10
after 2500
puts "item: [remote .main.content.item.left_panel.left.name cget -text]"
puts "signal: [remote .main.content.signal cget -text]"
puts "watch list: [remote $bar.watch.list get 0 end]"
exit
