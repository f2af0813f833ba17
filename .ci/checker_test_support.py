"""What the checkers' tests share: a checker run on a tree of files written for the case."""
import os
import subprocess
import sys
import tempfile


def run_checker(checker, files):
    """Writes files (path -> text) into a fresh root, runs the checker on it; returns its
    exit code and standard output."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        done = subprocess.run([sys.executable, checker, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout
