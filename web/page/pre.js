// Runs inside the module before it starts: the data folder on IndexedDB,
// read back before main; copying it back, one copy at a time; the loading
// bar's figures; the first frame and failures passed on to the page.
var Module = typeof Module !== 'undefined' ? Module : {};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('data-folder');
  FS.syncfs(true, function (error) {
    if (error) console.error('The saved data could not be read back: ' + error);
    removeRunDependency('data-folder');
  });
});

(function () {
  var copying = false;
  var again = false;
  Module.flushes = 0;  // copies finished, for whoever waits on one
  Module.flushing = function () { return copying || again; };
  Module.flushDataFolder = function () {
    if (copying) { again = true; return; }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      Module.flushes++;
      if (error) console.error('The data could not be kept: ' + error);
      if (again) { again = false; Module.flushDataFolder(); }
    });
  };
})();

// Web Audio starts only after the player touches the page.
document.addEventListener('pointerdown', function () {
  try {
    if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx &&
        AL.currentCtx.audioCtx.state === 'suspended') {
      AL.currentCtx.audioCtx.resume();
    }
  } catch (e) { }
}, true);
