// The viewer page's own part: the model shown first (?model=PATH, a data path), the author's folders
// (dropped or chosen) written under /dt/models/authored/ and their model file loaded, the list of the
// shipped models, and the messages of each load beside the picture.
(function () {
  const authoredFolder = '/dt/models/authored';
  const firstModel = '/dt/models/cars/998_1929_deusenberg_j/root01.txt';
  const messages = document.getElementById('messages');
  const choice = document.getElementById('choice');
  const modelFile = document.getElementById('modelFile');

  function clearMessages() {
    messages.textContent = '';
  }

  function view(modelPath) {
    clearMessages();
    Module.ccall('kestrovaViewModel', 'number', ['string'], [modelPath]);
    document.getElementById('canvas').focus();
  }

  // ---- the author's folder ----

  // The parts of a path inside the dropped folder, or null when one would leave it.
  function safeParts(relativePath) {
    const parts = relativePath.split('/').filter(part => part !== '');
    return parts.length > 0 && parts.every(part => part !== '.' && part !== '..') ? parts : null;
  }

  function removeTree(path) {
    if (!FS.analyzePath(path).exists)
      return;
    for (const name of FS.readdir(path)) {
      if (name === '.' || name === '..')
        continue;
      const inner = path + '/' + name;
      if (FS.isDir(FS.stat(inner).mode))
        removeTree(inner);
      else
        FS.unlink(inner);
    }
    FS.rmdir(path);
  }

  function isModelFile(path) {
    return path.endsWith('.txt') && new TextDecoder().decode(FS.readFile(path)).includes('<model');
  }

  // Writes the files ({ path: 'folder/inner/name', file }) into the page's file system, replacing what an
  // earlier drop of the same folder left, and loads its model file, or offers a choice of them.
  async function openFolder(entries) {
    const written = [];
    const kept = entries.map(entry => ({ parts: safeParts(entry.path), file: entry.file })).filter(e => e.parts);
    if (kept.length === 0)
      return;
    const folder = authoredFolder + '/' + kept[0].parts[0];
    removeTree(folder);
    for (const entry of kept) {
      const path = authoredFolder + '/' + entry.parts.join('/');
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
      FS.writeFile(path, new Uint8Array(await entry.file.arrayBuffer()));
      written.push(path);
    }
    const models = written.filter(isModelFile).sort();
    offerChoice(models);
    if (models.length > 0)
      view(modelFile.value);
    else {
      clearMessages();
      messages.textContent = 'No model file (a .txt file with a <model> tag) in ' + kept[0].parts[0] + '\n';
    }
  }

  // The folder's model files in the list; the one shown stays chosen when the folder comes again.
  function offerChoice(models) {
    const before = modelFile.value;
    modelFile.textContent = '';
    for (const path of models)
      modelFile.add(new Option(path.substring(authoredFolder.length + 1), path));
    const preferred = models.find(path => path === before) || models.find(path => path.endsWith('/root01.txt'));
    if (preferred)
      modelFile.value = preferred;
    choice.style.display = models.length > 1 ? 'block' : 'none';
  }

  async function filesOfEntry(entry, found) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      found.push({ path: entry.fullPath, file });
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0)
        return;
      for (const inner of batch)
        await filesOfEntry(inner, found);
    }
  }

  document.getElementById('folder').addEventListener('change', event => {
    const files = Array.from(event.target.files);
    openFolder(files.map(file => ({ path: file.webkitRelativePath, file })));
    event.target.value = '';
  });
  modelFile.addEventListener('change', () => view(modelFile.value));
  document.addEventListener('dragover', event => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', async event => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const found = [];
    for (const item of Array.from(event.dataTransfer.items)) {
      const entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
      if (entry)
        await filesOfEntry(entry, found);
    }
    openFolder(found);
  });

  // ---- the shipped models ----

  function shippedModels(folder, found) {
    for (const name of FS.readdir(folder).sort()) {
      const path = folder + '/' + name;
      if (name === '.' || name === '..' || path === '/dt/models/viewer' || path === authoredFolder)
        continue;
      if (FS.isDir(FS.stat(path).mode))
        shippedModels(path, found);
      else if (isModelFile(path))
        found.push(path);
    }
    return found;
  }

  function listShippedModels() {
    const list = document.getElementById('shipped');
    for (const path of shippedModels('/dt/models', [])) {
      const button = document.createElement('button');
      button.textContent = path.substring('/dt/models/'.length);
      button.addEventListener('click', () => view(path));
      const item = document.createElement('li');
      item.appendChild(button);
      list.appendChild(item);
    }
  }

  window.kestrovaPage = {
    arguments: settings => {
      const args = [settings.get('model') || firstModel];
      if (settings.get('seed') !== null)
        args.push('--seed', settings.get('seed'));
      return args;
    },
    onMessage: (text, isError) => {
      messages.textContent += text + '\n';
      (isError ? console.warn : console.log)(text);
    },
    onReady: () => listShippedModels(),
    openFolder,
  };
})();
