#!/usr/bin/env python3
"""The clean mode's instructions per byte by phase, from a callgrind profile.

    valgrind --tool=callgrind --callgrind-out-file=OUT UNTAG pages.htm /clean
    python3 bench/clean_phases.py OUT BYTES

UNTAG is a build with debug information (-O3 -g), so that each line of code
is counted in the file it is written in, also where it is inlined; BYTES is
the size of pages.htm.  Lines of the shared helpers (the byte searches, the
ASCII classes, libc) count for the function they run in.  Prints one line
per phase: the tokenizer's tag states (with the attribute states), character
references, UTF-8, the tree builder's rules, the text path (the layout's
text and white space), the rest of the layout, the line writer and output,
and the data state's scan of text.
"""
import re, subprocess, sys
OWN = [
 ('tag states', ['tag_reader.h','attribute_table.h','packed_names.h','html_elements.h','tag_token.h']),
 ('references', ['character_reference','reference_memo','named_references','windows_1252.h']),
 ('UTF-8', ['utf8_decoder.h','plain_utf8_run.h']),
 ('tree rules', ['content_rules.h','open_elements.h','layout_sink.h']),
 ('line writer, output', ['line_writer','text_stream.h','text_output','write_behind']),
 ('text path', ['layout_parts.h']),
 ('layout', ['line_engine.cpp','element_actions.cpp','layout_boxes.cpp','layout_links.cpp','clean_layout.h']),
 ('data state, text scan', ['tokenize.h','script_states.h','raw_text_states.h','comment_states.h']),
]
BY_FUNCTION = [
 ('references', ['read_reference','match_named_reference','resolve_','remembered_named','reference_name','name_byte','take_reference','reference_steps::']),
 ('UTF-8', ['put_encoded_text','ascii_text','gather_plain','end_held_sequence','finish_utf8']),
 ('tag states', ['step_in_tag']),
 ('tree rules', ['emit_tag','apply_content_rules','close_implied','tree_rules']),
 ('text path', ['put_text','place_','layout_text','put_words']),
 ('layout', ['layout_','begin_line_text','write_owed','put_words','owe_line_end','start_','pop_frame','push_frame','end_link','write_rule','write_image','finish_layout']),
 ('line writer, output', ['emit_line_text','emit_char','write_output','emit_span','place_line_text','break_pending_line','flush']),
 ('data state, text scan', ['tokenize']),
]
out = subprocess.run(['callgrind_annotate','--auto=no','--inclusive=no','--threshold=100',sys.argv[1]],capture_output=True,text=True).stdout
size = float(sys.argv[2])
names = [p for p,_ in OWN] + ['other']
tot = {p:0 for p in names}; total = 0
for line in out.splitlines():
    m = re.match(r'\s*([\d,]+) \([^)]*\)\s+(.*)', line)
    if not m or 'PROGRAM TOTALS' in line: continue
    n = int(m.group(1).replace(',','')); where = m.group(2)
    total += n
    src, _, fn = where.partition(':')
    phase = next((p for p, keys in OWN if any(k in src for k in keys)), None)
    if phase is None and 'text_to_ascii.cpp' in src:
        phase = 'UTF-8' if 'put_encoded_text' in fn else 'text path'
    if phase is None:
        phase = next((p for p, keys in BY_FUNCTION if any(k in fn for k in keys)), 'other')
    tot[phase] += n
for p in names:
    print('%s\t%.2f' % (p, tot[p]/size))
print('total\t%.2f' % (total/size))
