// The page's side of the game: arguments from the address, the save folder on the browser's
// database, the loading bar, and what the game asks of the page (sync, notices, vibration).
(function () {
  var query = new URLSearchParams(location.search);
  var args = [];
  if (query.get('bot') === '1') {
    args.push('--bot', '--headless');
    if (query.get('levels')) args.push('--levels', query.get('levels'));
  } else {
    // The window in points: the game lays itself out for the screen it gets.
    args.push('--width', String(Math.max(100, Math.round(innerWidth))),
              '--height', String(Math.max(100, Math.round(innerHeight))));
  }
  if (query.get('seed')) args.push('--seed', query.get('seed'));
  if (query.get('scene')) args.push('--scene', query.get('scene'));
  Module.ragdashFps = parseInt(query.get('fps') || '0', 10);
  Module.arguments = args;
  Module.canvas = document.getElementById('canvas');
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };

  var notice = document.getElementById('notice');
  function showNotice(text) { notice.textContent = text; notice.style.display = 'block'; }
  function hideNotice() { notice.style.display = 'none'; }

  Module.setStatus = function (text) {
    var loading = document.getElementById('loading');
    if (!text) { loading.style.display = 'none'; return; }
    var m = text.match(/\((\d+(\.\d+)?)\/(\d+)\)/);
    document.getElementById('status').textContent = m ? 'Loading…' : text.replace(/\.\.\./, '…');
    if (m) document.getElementById('fill').style.width = (100 * m[1] / m[3]).toFixed(1) + '%';
  };

  // The save folder (SDL's per-user folder lives under /libsdl) is kept in IndexedDB: read
  // before the game starts, written back after each save and analytics line.
  var syncing = false, again = false;
  Module.ragdashSynced = 0;  // completed syncs, for tests that wait for one
  function persist() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        notice.dataset.kind = 'sync';
        showNotice('Progress could not be saved (the browser refused to store it); the last saved progress is kept.');
      }
      else { Module.ragdashSynced++; if (notice.dataset.kind === 'sync') hideNotice(); }
      if (again) { again = false; persist(); }
    });
  }
  Module.ragdashPersist = function () { persist(); };
  // The game has logged what went wrong, for the console; the player gets what it means.
  Module.ragdashUnsaved = function () {
    notice.dataset.kind = 'write';
    showNotice('Progress could not be saved; the last saved progress is kept.');
  };
  // The screen's edges the device covers (notch, rounded corners, home bar), as shares of the
  // window: top, bottom, left, right. The probe's padding is the browser's safe-area insets;
  // measured again when the window changes (a turn, a browser bar showing).
  var safeArea = [0, 0, 0, 0];
  function measureSafeArea() {
    var probe = document.getElementById('safe-area');
    if (!probe || !innerWidth || !innerHeight) return;
    var style = getComputedStyle(probe);
    safeArea = [parseFloat(style.paddingTop) / innerHeight, parseFloat(style.paddingBottom) / innerHeight,
                parseFloat(style.paddingLeft) / innerWidth, parseFloat(style.paddingRight) / innerWidth]
      .map(function (v) { return isFinite(v) ? v : 0; });
  }
  addEventListener('resize', measureSafeArea);
  addEventListener('load', measureSafeArea);
  Module.ragdashSafeArea = function (edge) { return safeArea[edge] || 0; };
  Module.ragdashSyncIdle = function () { return !syncing && !again; };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/libsdl');
    FS.mount(IDBFS, {}, '/libsdl');
    addRunDependency('ragdash-save');
    FS.syncfs(true, function (err) {
      if (err) showNotice('Saved progress could not be read; this session starts from the beginning.');
      removeRunDependency('ragdash-save');
    });
  });
  Module.onRuntimeInitialized = function () { Module.setStatus(''); };
  window.Module = Module;
})();
