/* program-exit.js - appended to each program's module.  A main() that
   gave the browser its turn returns long after the call that started it,
   into nothing; this hands that late return to exit(), so the program
   ends as one that returned at once (atexit handlers, flushed streams,
   Module.onExit with its status). */
(function() {
  var mainOfProgram = Module['_main'];
  Module['_main'] = function(argc, argv) {
    var status = mainOfProgram(argc, argv);
    if (Asyncify.currData) {
      /* exit() ends by throwing ExitStatus, as a C exit() would unwind. */
      var ended = function(error) { if (!(error instanceof ExitStatus)) throw error; };
      Asyncify.whenDone().then(function(late) {
        try { exit(late); } catch (error) { ended(error); }
      }, ended);
    }
    return status;
  };
})();
