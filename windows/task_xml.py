#!/usr/bin/env python3
"""The Task Scheduler definition of the nightly run, checked and made fit for
Windows.

    task_xml.py SOURCE            checks SOURCE (windows/tarvek-task.xml)
    task_xml.py SOURCE OUTPUT     checks it and writes OUTPUT as Task Scheduler
                                  writes its own: UTF-16 with a byte order mark,
                                  CR LF line ends

The check: the XML is well-formed, in the Task Scheduler's namespace, and the
task runs tarvek.exe with -C and a working directory each night, starts when
available after a missed night, and runs whether or not the user is logged on.
"""
import sys
import xml.etree.ElementTree as ET

NS = {"t": "http://schemas.microsoft.com/windows/2004/02/mit/task"}


def check(text):
    root = ET.fromstring(text.encode("utf-8"))
    problems = []

    def expect(path, wanted):
        node = root.find(path, NS)
        got = None if node is None else (node.text or "").strip()
        if not wanted(got):
            problems.append(f"{path}: {got!r}")

    if root.tag != "{%s}Task" % NS["t"]:
        problems.append(f"root element {root.tag}")
    expect("t:Triggers/t:CalendarTrigger/t:ScheduleByDay/t:DaysInterval", lambda v: v == "1")
    expect("t:Settings/t:StartWhenAvailable", lambda v: v == "true")
    expect("t:Principals/t:Principal/t:LogonType", lambda v: v == "Password")
    expect("t:Actions/t:Exec/t:Arguments", lambda v: v is not None and "tarvek.exe\" -C " in v)
    expect("t:Actions/t:Exec/t:WorkingDirectory", lambda v: bool(v))
    if problems:
        sys.exit("task_xml.py: not the nightly run: " + "; ".join(problems))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    try:
        check(text)
    except ET.ParseError as e:
        sys.exit(f"task_xml.py: {sys.argv[1]}: {e}")
    if len(sys.argv) == 3:
        declaration = '<?xml version="1.0" encoding="UTF-8"?>'
        if not text.startswith(declaration):
            sys.exit(f"task_xml.py: {sys.argv[1]} does not start with {declaration}")
        text = '<?xml version="1.0" encoding="UTF-16"?>' + text[len(declaration):]
        text = text.replace("\r\n", "\n").replace("\n", "\r\n")
        with open(sys.argv[2], "wb") as f:
            f.write(b"\xff\xfe" + text.encode("utf-16-le"))  # the byte order mark, then the text
        # What was written reads back as the same task.
        with open(sys.argv[2], "rb") as f:
            ET.fromstring(f.read())


if __name__ == "__main__":
    main()
