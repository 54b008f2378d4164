#!/usr/bin/python3
"""The game in a real browser: headless Chromium, driven by Selenium, on the built site.

    browser_test.py SITE NATIVE_BUILD SOURCE_DIR [Browser.test_name...]

Every test starts Chromium with a profile of its own, so the browser storage starts empty.
A Chromium that cannot start fails the run; nothing here is skipped.
"""
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

SITE, NATIVE, SOURCE = (os.path.abspath(p) for p in sys.argv[1:4])
# Generous limits for a loaded two-core machine; a passing run takes a fraction of them.
LOAD_SECONDS = 60
PLAY_SECONDS = 90

# The title menu's first button ("はじめから"), in client pixels.
NEW_GAME = (270, 57)


class Handler(http.server.SimpleHTTPRequestHandler):
    """The site at /, the test's own files under /fixtures/, and under /missing/ the site
    without its archive."""

    fixtures = None

    def translate_path(self, path):
        path = path.split('?', 1)[0]
        if path.startswith('/fixtures/'):
            return os.path.join(self.fixtures, os.path.basename(path))
        if path.startswith('/missing/'):
            name = os.path.basename(path)
            return os.path.join(SITE, 'nowhere') if name == 'KIBBO.QAF' else os.path.join(SITE, name or 'index.html')
        return super().translate_path(path)

    def log_message(self, *args):
        pass


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


class Browser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix='kibbo-web-test-')
        Handler.fixtures = cls.work
        cls.server = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(Handler, directory=SITE))
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = 'http://127.0.0.1:%d/' % cls.server.server_address[1]
        # The first stage, its shortest solution as a recording, and as key presses.
        stage_text = os.path.join(SOURCE, 'content', 'stages', 'stage000.txt')
        cls.stage = os.path.join(cls.work, 'first.map')
        run(os.path.join(NATIVE, 'kibbo-map'), 'to-binary', stage_text, cls.stage)
        shutil.copy(stage_text, os.path.join(cls.work, 'first.txt'))
        solution = run(os.path.join(NATIVE, 'kibbo-solve'), cls.stage, '--out', os.path.join(cls.work, 'first.DID'))
        cls.moves = [line.split(':', 1)[1].strip() for line in solution.splitlines() if line.startswith('moves:')][0]
        # What the headless runner shows of the finished title, from an empty program folder.
        program = os.path.join(cls.work, 'program')
        os.mkdir(program)
        for name in ('KIBBO.QAF', 'MDAT.DLL'):
            shutil.copy(os.path.join(NATIVE, name), program)
        run(os.path.join(NATIVE, 'kibbo-headless'), '--dir', program, '--shot', '4500:' + os.path.join(cls.work, 'title.png'),
            '--until', '4500')

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix='kibbo-web-profile-')
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for argument in ('--headless=new', '--no-sandbox', '--disable-dev-shm-usage', '--window-size=1000,800',
                         '--user-data-dir=' + self.profile, '--autoplay-policy=no-user-gesture-required'):
            options.add_argument(argument)
        self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        self.driver.set_script_timeout(LOAD_SECONDS)

    def tearDown(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    # ---- helpers ---------------------------------------------------------------------------

    def trace(self):
        return self.driver.execute_script('return window.kibbo && window.kibbo.kibboTraceLines || []')

    def wait_for(self, what, seconds=LOAD_SECONDS):
        """Waits until what() is true, on the page's own progress (no fixed sleeps)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = what()
            if value:
                return value
            time.sleep(0.05)
        self.fail('timed out; the trace ends with %s' % self.trace()[-12:])

    def wait_for_trace(self, pattern, after=0, seconds=LOAD_SECONDS):
        """The index of the first trace line after `after` whose event part starts with pattern."""
        def find():
            lines = self.trace()
            for i in range(after, len(lines)):
                if lines[i].split(' ', 1)[1].startswith(pattern):
                    return i + 1
            return None
        return self.wait_for(find, seconds) - 1

    def click_client(self, x, y):
        """A real left click on the canvas at client pixel (x, y)."""
        left, top, scale = self.driver.execute_script(
            'var r = kibbo.canvas.getBoundingClientRect(); return [r.left, r.top, r.width / 640];')
        actions = ActionChains(self.driver)
        actions.w3c_actions.pointer_action.move_to_location(int(left + (x + 0.5) * scale), int(top + (y + 0.5) * scale))
        actions.w3c_actions.pointer_action.click()
        actions.perform()

    def differing_pixels(self, expected_url):
        return self.driver.execute_async_script('''
            var done = arguments[1];
            var image = new Image();
            image.onload = function () {
                var c = document.createElement('canvas');
                c.width = 640; c.height = 480;
                var x = c.getContext('2d');
                x.drawImage(image, 0, 0);
                var a = x.getImageData(0, 0, 640, 480).data;
                var b = kibbo.canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
                var differ = 0;
                for (var i = 0; i < a.length; i += 4) {
                    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++differ;
                }
                done(differ);
            };
            image.onerror = function () { done(-1); };
            image.src = arguments[0];
        ''', expected_url)

    def save_bytes(self):
        return self.driver.execute_script('''
            try { return Array.from(kibbo.FS.readFile('/kibbo-save/HIST.DAT')); } catch (e) { return null; }''')

    def play(self, moves):
        """Taps each move once the player can move again: one step (a score line) per tap. A tap
        is held a little, as a finger does, since the game looks at which keys are down."""
        keys = {'R': Keys.ARROW_RIGHT, 'L': Keys.ARROW_LEFT, 'U': Keys.ARROW_UP, 'D': Keys.ARROW_DOWN}
        for number, move in enumerate(moves, start=1):
            ActionChains(self.driver).key_down(keys[move]).pause(0.08).key_up(keys[move]).perform()
            self.wait_for(lambda: any(line.split(' ')[1:2] == ['score'] and line.split(' ')[-1] == str(number)
                                      for line in self.trace()[-8:]), PLAY_SECONDS)

    # ---- tests -----------------------------------------------------------------------------

    def test_title_new_game_story_keys_and_records_kept_over_a_reload(self):
        self.driver.get(self.base + 'index.html')
        self.wait_for_trace('mode 1')
        self.assertEqual(self.driver.title, 'Kibbo Engine Version 6.1.1')
        # The finished title, pixel for pixel what the headless runner draws.
        self.assertEqual(self.differing_pixels('/fixtures/title.png'), 0)
        fresh = self.wait_for(self.save_bytes)
        first_frame = self.driver.execute_script('return kibbo.kibboFirstFrame')
        print('\nthe title\'s first frame %.0f ms after the page load' % first_frame, file=sys.stderr)

        self.click_client(*NEW_GAME)
        story = self.wait_for_trace('song Visual')
        # The story scene goes on at the player's click, page after page, until the stage.
        start = None
        deadline = time.monotonic() + PLAY_SECONDS
        while start is None and time.monotonic() < deadline:
            self.click_client(320, 240)
            lines = self.trace()
            start = next((i for i in range(story, len(lines)) if lines[i].split(' ', 1)[1] == 'stage 0 0'), None)
            time.sleep(0.5)
        self.assertIsNotNone(start, 'the story never reached the first stage: %s' % self.trace()[-12:])
        self.wait_for_trace('mode 3', start, PLAY_SECONDS)
        # The keys move the player through the stage to its clear, which is saved.
        self.play(self.moves)
        self.wait_for_trace('result 0 %d' % len(self.moves), start, PLAY_SECONDS)
        saved_at = self.wait_for_trace('save HIST.DAT', start, PLAY_SECONDS)
        self.assertGreater(saved_at, start)
        cleared = self.wait_for(lambda: (self.save_bytes() or fresh) != fresh and self.save_bytes())

        self.driver.refresh()
        self.wait_for_trace('mode 1')
        # The game read the kept records at its start and wrote them back unchanged.
        self.assertEqual(self.save_bytes(), cleared)
        self.assertEqual(self.driver.execute_script("return Array.from(kibbo.FS.readFile('/kibbo/HIST.DAT'))"), cleared)

    def test_a_dropped_stage_and_recording_replay_to_cleared(self):
        self.driver.get(self.base + 'index.html')
        self.wait_for_trace('mode 1')
        self.driver.execute_async_script('''
            var done = arguments[0];
            Promise.all(['/fixtures/first.map', '/fixtures/first.DID'].map(function (url) {
                return fetch(url).then(function (r) { return r.blob(); });
            })).then(function (blobs) {
                var data = new DataTransfer();
                data.items.add(new File([blobs[0]], 'first.map'));
                data.items.add(new File([blobs[1]], 'first.DID'));
                window.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
                done();
            });
        ''')
        verdict = 'cleared %d 1000' % len(self.moves)
        self.wait_for(lambda: self.driver.title == verdict, PLAY_SECONDS)
        self.assertIn(verdict, [line.split(' ', 1)[1] for line in self.trace()])

    def test_a_stage_named_in_the_address_replays_and_the_page_hears_the_verdict(self):
        # The text form of the stage, as a designer writes it.
        self.driver.get(self.base + 'index.html?stage=fixtures/first.txt&did=fixtures/first.DID')
        self.driver.execute_script('''
            window.heard = null;
            window.addEventListener('kibbo-verdict', function (e) { window.heard = e.detail; });''')
        verdict = 'cleared %d 1000' % len(self.moves)
        self.wait_for(lambda: self.driver.execute_script('return window.heard') == verdict, PLAY_SECONDS)
        self.assertEqual(self.driver.title, verdict)

    def test_the_right_button_menu_and_a_cleared_test_play_s_recording(self):
        self.driver.get(self.base + 'index.html?stage=fixtures/first.map')
        ready = self.wait_for_trace('mode 3', 0, PLAY_SECONDS)
        # The right button opens the game's system menu (not the page's); Esc closes it.
        ActionChains(self.driver).context_click(self.driver.find_element('id', 'canvas')).perform()
        opened = self.wait_for_trace('menu open', ready)
        ActionChains(self.driver).key_down(Keys.ESCAPE).pause(0.05).key_up(Keys.ESCAPE).perform()
        self.wait_for_trace('menu close', opened)
        self.play(self.moves)
        self.wait_for_trace('sound clear', 0, PLAY_SECONDS)
        # The clear waits for the player's click; then the recording is in place.
        self.wait_for(lambda: self.click_client(320, 240) or any(' result 9999 ' in line for line in self.trace()),
                      PLAY_SECONDS)
        link = self.driver.find_element('id', 'recording')
        self.wait_for(link.is_displayed)
        self.assertEqual(link.get_attribute('download'), 'first.DID')
        offered = self.driver.execute_async_script('''
            var done = arguments[0];
            fetch(document.getElementById('recording').href).then(function (r) { return r.arrayBuffer(); })
                .then(function (b) { done(Array.from(new Uint8Array(b))); });''')
        with open(os.path.join(self.work, 'first.DID'), 'rb') as solved:
            self.assertEqual(bytes(offered), solved.read())

    def test_a_tap_is_a_click(self):
        self.driver.get(self.base + 'index.html')
        menu = self.wait_for_trace('mode 1')
        left, top, scale = self.driver.execute_script(
            'var r = kibbo.canvas.getBoundingClientRect(); return [r.left, r.top, r.width / 640];')
        point = {'x': left + (NEW_GAME[0] + 0.5) * scale, 'y': top + (NEW_GAME[1] + 0.5) * scale}
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [point]})
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
        self.wait_for_trace('song Visual', menu)

    def test_a_missing_archive_gets_the_game_s_message_on_the_page(self):
        self.driver.get(self.base + 'missing/index.html')
        self.wait_for(lambda: self.driver.find_element('id', 'message').is_displayed())
        text = self.driver.find_element('css selector', '#message .text').text
        self.assertIn('KIBBO.QAF', text)
        self.driver.find_element('css selector', '#message button').click()
        self.wait_for(lambda: self.driver.find_element('id', 'status').is_displayed())
        self.assertIn('KIBBO.QAF', self.driver.find_element('id', 'status').text)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
